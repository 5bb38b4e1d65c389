#include "../avplayer/rangedfile.h"
#include "adapter/docadapter/audiodocadapter.h"
#include "adapter/docadapter/studentwebpptadapter.h"
#include "adapter/docadapter/videodocadapter.h"
#include "adapter/docadapter/whiteboardadapter.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "boardprobe.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/note_board/studentnoteboardpanel.h"
#include "scribble/windows/scribbleroom.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "uisupport.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/scribbleviews/scribblebutton.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("t1");

using DocBoard = StudentBoardProbe<>;

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject openDoc(const QString &docId, int type, const QString &url)
{
    return {{"requestID", 1},
            {"needAck", 0},
            {"cmd", "openDoc"},
            {"docID", docId},
            {"docType", type},
            {"docUrl", url},
            {"docName", "name of " + docId},
            {"backupUrls", QJsonArray()}};
}

} // namespace

/*
 * The student's board following the teacher's online-document commands, as
 * the in-class session delivers them (command text, version, sender), with
 * the real document adapters and the real document session sending through
 * a recording in-class session.
 */
class tst_StudentClassBoardDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void opensTheKindsAStudentCanShow_data();
    void opensTheKindsAStudentCanShow();
    void opensOnlyWebAddresses_data();
    void opensOnlyWebAddresses();
    void keepsOnlyWebBackups();
    void watermarkedUrl_data();
    void watermarkedUrl();
    void webCoursewareCarriesTheWatermark();
    void repeatedOpenReshowsTheSameDocument();
    void oneVisibleWindowPerMediaKind();
    void obeysOnlyCommandsMeantForIt_data();
    void obeysOnlyCommandsMeantForIt();
    void followsPagesScrollingAndRemoval();
    void answersThePlayPosition();
    void playerFollowsTheTeachersRateQuietly();
    void playsAndFollowsTheTeacher();
    void mediaGeometry_data();
    void mediaGeometry();
    void ownMouseGoesOutOnlyWithTheCoursewareRight();
    void scribbleModes_data();
    void scribbleModes();
    void repeatedScribbleStatusChangesNothing();
    void coursewareRightOfTheOwnUser();
    void noteAreaFollowsTheTeacher();

private:
    void deliver(const QJsonObject &command,
                 const QString &sender = kTeacher,
                 const QString &version = QStringLiteral("1.0"));
    // The online-document commands sent, as (command object, target).
    QList<QPair<QJsonObject, QString>> sentCommands(const QString &cmd) const;
    void setOwnRights(bool drawing, bool courseware);

    // A media file served by the test's own web server.
    QString mediaUrl(const QString &file) const { return m_media.url("/media/" + file).toString(); }

    HttpServer m_media;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<DefaultOnlineDocSession> m_docs;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ClientContext> m_context;
    DocBoard *m_board = nullptr;
};

void tst_StudentClassBoardDocuments::initTestCase()
{
    qputenv("CLASSDESK_VLC_ARGS", "--aout=dummy --vout=dummy");
    loadShippedUiTables(QStringLiteral("en"));
    const QString dir = TestEnvironment::freshDir(QStringLiteral("media"));
    const QString tone = TestMedia::writeTone(dir + "/tone.wav", 6000);
    QVERIFY(!tone.isEmpty());
    serveRangedFile(m_media, "/media/tone.wav", TestEnvironment::readFile(tone), "audio/x-wav");
    QVERIFY(m_media.listen());
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    m_session->inclassOpen = true;
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    m_docs = std::make_unique<DefaultOnlineDocSession>();
    OnlineDocSession::docSession = m_docs.get();
}

void tst_StudentClassBoardDocuments::cleanupTestCase()
{
    OnlineDocSession::docSession = nullptr;
    m_docs.reset();
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_StudentClassBoardDocuments::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 700);
    ToastTipManager::instance()->init(m_window.get());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me \"M\"","type":"student"})"));
    m_context->currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_id":"t1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
    m_context->currentClass->teacherId = kTeacher;
    m_context->appMode = AppMode1vsN;
    m_context->classController = new StudentClassController; // the context deletes it
    m_board = new DocBoard(m_window.get());
    m_board->setup();
    m_board->resize(m_window->size());
    m_board->m_teacherId = kTeacher;
    m_window->show();
    m_session->messages.clear();
}

void tst_StudentClassBoardDocuments::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_StudentClassBoardDocuments::deliver(const QJsonObject &command,
                                             const QString &sender,
                                             const QString &version)
{
    Q_EMIT m_session->signal_onRecivedOnlineDocCmd(text(command), version, sender);
}

QList<QPair<QJsonObject, QString>>
tst_StudentClassBoardDocuments::sentCommands(const QString &cmd) const
{
    QList<QPair<QJsonObject, QString>> found;
    for (const LoopbackImSession::Message &sent : m_session->messages) {
        const QJsonObject envelope = QJsonDocument::fromJson(sent.message.toUtf8()).object();
        const QJsonObject command = envelope.value("command").toObject();
        if (envelope.value("api").toString() == "onlineDoc" && command.value("cmd") == cmd)
            found << qMakePair(command, sent.target);
    }
    return found;
}

void tst_StudentClassBoardDocuments::setOwnRights(bool drawing, bool courseware)
{
    UserState *own = UserManager::soleInstance->getSelfState();
    own->setAuthorize(drawing, true, false);
    own->setAuthorizeCoursware(courseware);
}

void tst_StudentClassBoardDocuments::opensTheKindsAStudentCanShow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("becomesCurrent");
    QTest::newRow("presentation") << 1 << false << false;
    QTest::newRow("picture") << 3 << false << false;
    QTest::newRow("whiteboard") << 4 << true << true;
    QTest::newRow("web courseware") << 5 << true << true;
    QTest::newRow("web courseware variant") << 13 << true << true;
    QTest::newRow("video") << 7 << true << false;
    QTest::newRow("audio") << 8 << true << false;
}

void tst_StudentClassBoardDocuments::opensTheKindsAStudentCanShow()
{
    QFETCH(int, type);
    QFETCH(bool, opened);
    QFETCH(bool, becomesCurrent);
    LogCapture log;

    deliver(openDoc("d1", type, mediaUrl("d1")));

    QCOMPARE(m_board->m_slideAdapters.contains("d1"), opened);
    QCOMPARE(log.contains("DocPT:opendoc-create-doc-failed"), !opened);
    SlideAdapter *adapter = m_board->m_slideAdapters.value("d1").data();
    QCOMPARE(m_board->m_currentDocAdapter == adapter && adapter, becomesCurrent);
    if (adapter) {
        QCOMPARE(adapter->getTypeId(), type == 13 ? int(DocType::WebPPT) : type);
        QCOMPARE(adapter->mediaName(), QStringLiteral("name of d1"));
    }
    const auto syncs = sentCommands("requestDocSync");
    QCOMPARE(syncs.size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(syncs.first().second, kTeacher);
        QCOMPARE(syncs.first().first.value("docID").toString(), QStringLiteral("d1"));
        QCOMPARE(syncs.first().first.value("from").toString(), QStringLiteral("me"));
        QCOMPARE(syncs.first().first.value("aspects").toString(), QString());
    }
}

void tst_StudentClassBoardDocuments::opensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loadable");
    QTest::newRow("https") << "https://127.0.0.1:1/c/index.html?p=1" << true;
    QTest::newRow("http, upper case") << "HTTP://127.0.0.1:8080/c" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    QTest::newRow("no host") << "https:///c" << false;
    QTest::newRow("relative") << "/c/index.html" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_StudentClassBoardDocuments::opensOnlyWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, loadable);
    QCOMPARE(StudentClassBoard::isLoadableDocUrl(url), loadable);

    for (const int type : {5, 7}) {
        const QString docId = QStringLiteral("d%1").arg(type);
        deliver(openDoc(docId, type, url));
        QCOMPARE(m_board->m_slideAdapters.contains(docId), loadable);
    }
    // A whiteboard loads no address.
    deliver(openDoc("board", 4, url));
    QVERIFY(m_board->m_slideAdapters.contains("board"));
}

void tst_StudentClassBoardDocuments::keepsOnlyWebBackups()
{
    QJsonObject command = openDoc("d1", 7, mediaUrl("a/v.mp4"));
    command["backupUrls"] = QJsonArray{1, mediaUrl("b/v.mp4"), "file:///v.mp4", true};
    deliver(command);
    const QSharedPointer<SlideAdapter> adapter = m_board->m_slideAdapters.value("d1");
    QVERIFY(adapter);
    QCOMPARE(adapter->url(), mediaUrl("a/v.mp4"));
    QCOMPARE(adapter->backupUrls(), QStringList{mediaUrl("b/v.mp4")});
}

void tst_StudentClassBoardDocuments::watermarkedUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("watermark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no query") << "https://h/c"
                              << "Sam"
                              << "https://h/c?watermark=Sam&randomTime=45";
    QTest::newRow("with query") << "https://h/c?a=1"
                                << "Sam"
                                << "https://h/c?a=1&watermark=Sam&randomTime=45";
    QTest::newRow("no text") << "https://h/c?a=1"
                             << ""
                             << "https://h/c?a=1";
    QTest::newRow("text needing encoding")
            << "https://h/c"
            << "Zoë & co=1?#"
            << "https://h/c?watermark=Zo%C3%AB%20%26%20co%3D1%3F%23&randomTime=45";
    QTest::newRow("placeholders stay text") << "https://h/c"
                                            << "%2%3"
                                            << "https://h/c?watermark=%252%253&randomTime=45";
}

void tst_StudentClassBoardDocuments::watermarkedUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, watermark);
    QFETCH(QString, expected);
    QCOMPARE(StudentClassBoard::watermarkedUrl(url, watermark, 45), expected);
}

void tst_StudentClassBoardDocuments::webCoursewareCarriesTheWatermark()
{
    m_context->setParameter("watermark_status", "1");
    m_context->setParameter("watermark_type", "1");
    m_context->setParameter("watermark_text", "Class & Co");
    m_context->setParameter("watermark_time", "30");
    deliver(openDoc("d1", 5, "https://h/c?page=2"));
    QCOMPARE(m_board->m_slideAdapters.value("d1")->url(),
             QStringLiteral("https://h/c?page=2&watermark=Class%20%26%20Co&randomTime=30"));
    // Only web courseware is marked.
    deliver(openDoc("d2", 7, mediaUrl("v.mp4")));
    QCOMPARE(m_board->m_slideAdapters.value("d2")->url(), mediaUrl("v.mp4"));
}

void tst_StudentClassBoardDocuments::repeatedOpenReshowsTheSameDocument()
{
    deliver(openDoc("d1", 4, ""));
    const SlideAdapter *first = m_board->m_slideAdapters.value("d1").data();
    deliver(openDoc("d2", 4, ""));
    QCOMPARE(m_board->m_currentDocAdapter, m_board->m_slideAdapters.value("d2").data());

    deliver(openDoc("d1", 4, ""));
    QCOMPARE(m_board->m_slideAdapters.size(), 2);
    QCOMPARE(m_board->m_slideAdapters.value("d1").data(), first);
    QCOMPARE(m_board->m_currentDocAdapter, first);
    QCOMPARE(sentCommands("requestDocSync").size(), 3);
}

void tst_StudentClassBoardDocuments::oneVisibleWindowPerMediaKind()
{
    deliver(openDoc("audio", 8, mediaUrl("a.mp3")));
    deliver(openDoc("video1", 7, mediaUrl("1.mp4")));
    deliver(openDoc("video2", 7, mediaUrl("2.mp4")));

    const auto window = [this](const char *docId) {
        return m_board->m_slideAdapters.value(docId)->getView();
    };
    QVERIFY(window("video1") && window("video1")->isWindow());
    QVERIFY(!window("video1")->isVisible());
    QVERIFY(window("video2")->isVisible());
    QVERIFY(window("audio")->isVisible());
    // No media document takes the slide frame.
    QVERIFY(!m_board->m_currentDocAdapter);

    // The teacher came back: its media documents are gone with their windows.
    const QPointer<QWidget> video = window("video2");
    m_board->clearIsolatedWindowDocs();
    QVERIFY(m_board->m_slideAdapters.isEmpty());
    QVERIFY(video.isNull() || !video->isVisible());
}

void tst_StudentClassBoardDocuments::obeysOnlyCommandsMeantForIt_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("targetUser");
    QTest::addColumn<bool>("obeyed");
    QTest::newRow("teacher") << "t1"
                             << "1.0"
                             << "" << true;
    QTest::newRow("teacher, to me") << "t1"
                                    << "1.0"
                                    << "me" << true;
    QTest::newRow("assistant") << "a1"
                               << "1.0"
                               << "" << true;
    QTest::newRow("no sender named") << ""
                                     << "1.0"
                                     << "" << true;
    QTest::newRow("another student") << "s2"
                                     << "1.0"
                                     << "" << false;
    QTest::newRow("other version") << "t1"
                                   << "1.1"
                                   << "" << false;
    QTest::newRow("to another user") << "t1"
                                     << "1.0"
                                     << "s2" << false;
}

void tst_StudentClassBoardDocuments::obeysOnlyCommandsMeantForIt()
{
    QFETCH(QString, sender);
    QFETCH(QString, version);
    QFETCH(QString, targetUser);
    QFETCH(bool, obeyed);
    UserManager::soleInstance->addUser("a1", "Ann", "assistant", "", "");
    UserManager::soleInstance->addUser("s2", "Sue", "student", "", "");
    QVERIFY(UserManager::soleInstance->getAssistants().contains("a1"));

    QJsonObject command = openDoc("d1", 4, "");
    if (!targetUser.isEmpty())
        command["targetUser"] = targetUser;
    deliver(command, sender, version);
    QCOMPARE(m_board->m_slideAdapters.contains("d1"), obeyed);
}

void tst_StudentClassBoardDocuments::followsPagesScrollingAndRemoval()
{
    deliver(openDoc("d1", 5, "https://h/c"));
    SlideAdapter *adapter = m_board->m_slideAdapters.value("d1").data();
    m_board->m_whiteBoardPanel->setCurrentDoc("d1", 1);

    deliver({{"cmd", "gotoDocPage"}, {"docID", "d1"}, {"pageIndex", "3"}, {"stepIndex", 2}});
    // The courseware keeps the turn until its page loaded; the board follows
    // at once.
    QCOMPARE(m_board->m_currentPageIndex, 3);
    QCOMPARE(m_board->m_currentStepIndex, 2);
    QCOMPARE(adapter->getCurrentPageIndex(), 1);
    // The room is not entered: the drawing of that page waits.
    QCOMPARE(m_board->m_whiteBoardPanel->pendingDocId(), QStringLiteral("d1"));
    QCOMPARE(m_board->m_whiteBoardPanel->pendingPage(), 3);

    LogCapture log;
    deliver({{"cmd", "scrollPage"}, {"docID", "d1"}, {"pageIndex", 3}, {"rate", 0.25}});
    // The page has not loaded: the courseware keeps the scroll until it can.
    QVERIFY(log.contains(QStringLiteral("pending scroll message: rate  0.25")));

    // Commands for documents the student does not have change nothing.
    deliver({{"cmd", "gotoDocPage"}, {"docID", "other"}, {"pageIndex", 9}, {"stepIndex", 0}});
    QCOMPARE(m_board->m_currentPageIndex, 3);

    deliver({{"cmd", "removeDoc"}, {"docID", "d1"}});
    QVERIFY(!m_board->m_slideAdapters.contains("d1"));
    QVERIFY(!m_board->m_currentDocAdapter);
    QCOMPARE(m_board->m_currentPageIndex, -1);
    QCOMPARE(m_board->m_whiteBoardPanel->getCurrentDisplayDocId(), QString());
}

void tst_StudentClassBoardDocuments::answersThePlayPosition()
{
    deliver(openDoc("v1", 7, mediaUrl("v.mp4")));
    m_session->messages.clear();
    LogCapture log;
    deliver({{"cmd", "requestAVDocProgress"}, {"docID", "v1"}, {"from", "t1"}});
    const auto answers = sentCommands("feedbackAVDocProgress");
    QCOMPARE(answers.size(), 1);
    QCOMPARE(log.count(QStringLiteral("AVDocAdapter::feedbackPlayProgress: t1")), 1);
    QCOMPARE(answers.first().second, QStringLiteral("t1"));
    QCOMPARE(answers.first().first.value("from").toString(), QStringLiteral("me"));

    // Without a requester nobody is answered.
    deliver({{"cmd", "requestAVDocProgress"}, {"docID", "v1"}, {"from", ""}});
    QCOMPARE(sentCommands("feedbackAVDocProgress").size(), 1);
}

// The student's player follows the teacher's rate within its range, and
// tells nobody of its own moves: only the teacher's player leads.
void tst_StudentClassBoardDocuments::playerFollowsTheTeachersRateQuietly()
{
    deliver(openDoc("v1", 7, mediaUrl("v.mp4")));
    auto *player
            = qobject_cast<AVPlayerBaseView *>(m_board->m_slideAdapters.value("v1")->getView());
    QVERIFY(player);
    QVERIFY(!player->isController());
    const auto control = [](double rate) {
        return QJsonObject{{"cmd", "updateAVDocControl"},
                           {"docID", "v1"},
                           {"playState", 1},
                           {"position", 12},
                           {"playbackRate", rate}};
    };
    deliver(control(1.5));
    QCOMPARE(player->getCurrentPlaybackRate(), 1.5F);
    deliver(control(5));
    QCOMPARE(player->getCurrentPlaybackRate(), 1.5F);

    m_session->messages.clear();
    player->show();
    player->move(player->pos() + QPoint(25, 25));
    QCoreApplication::processEvents();
    QVERIFY(sentCommands("updateDocGeometry").isEmpty());
}

// The student's copy of an audio document really plays: it loads
// the teacher's media, asks the teacher for the control state once loaded,
// and plays, pauses and seeks as the teacher's commands say.
void tst_StudentClassBoardDocuments::playsAndFollowsTheTeacher()
{
    const int type = 8;
    const QString file = QStringLiteral("tone.wav");
    QJsonObject command = openDoc("m1", type, mediaUrl(file));
    command["backupUrls"] = QJsonArray{mediaUrl("elsewhere/" + file)};
    LogCapture log;
    deliver(command);
    auto *player
            = qobject_cast<AVPlayerBaseView *>(m_board->m_slideAdapters.value("m1")->getView());
    QVERIFY(player);
    QVERIFY(player->isVisible());
    const auto control = [](int playState, int position) {
        return QJsonObject{{"cmd", "updateAVDocControl"},
                           {"docID", "m1"},
                           {"playState", playState},
                           {"position", position},
                           {"playbackRate", 1}};
    };
    // The player has the address and its backup, and once loaded asks the
    // teacher where it stands.
    QVERIFY(log.contains("AVPlayerBaseView::open: " + mediaUrl(file) + ';'
                         + mediaUrl("elsewhere/" + file)));
    const auto controlAsked = [this] {
        for (const auto &sync : sentCommands("requestDocSync"))
            if (sync.first.value("aspects") == "control" && sync.second == kTeacher)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(controlAsked(), 15000);

    deliver(control(1, 0));
    QTRY_COMPARE_WITH_TIMEOUT(player->getPlayerState(), QMediaPlayer::PlayingState, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->getPlayingPosition() >= 1, 10000);

    deliver(control(2, 1));
    QTRY_COMPARE_WITH_TIMEOUT(player->getPlayerState(), QMediaPlayer::PausedState, 10000);
    const int paused = player->getPlayingPosition();
    QTest::qWait(1200);
    QVERIFY(player->getPlayingPosition() <= paused + 1);

    deliver(control(1, 4));
    QTRY_COMPARE_WITH_TIMEOUT(player->getPlayerState(), QMediaPlayer::PlayingState, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->getPlayingPosition() >= 4, 10000);
}

void tst_StudentClassBoardDocuments::mediaGeometry_data()
{
    QTest::addColumn<int>("cw");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<QSize>("expected");
    // The board's slide frame is 640 wide: a teacher area of 1280 halves.
    QTest::newRow("scaled") << 1280 << 0 << QSize(200, 100);
    QTest::newRow("fixed size") << 1280 << 1 << QSize(400, 200);
    QTest::newRow("scaled up") << 320 << 0 << QSize(800, 400);
    QTest::newRow("no teacher width") << 0 << 0 << QSize(111, 77);
}

void tst_StudentClassBoardDocuments::mediaGeometry()
{
    QFETCH(int, cw);
    QFETCH(int, fixed);
    QFETCH(QSize, expected);
    QCOMPARE(m_board->m_coreSlideFrameWidth, 640);
    deliver(openDoc("v1", 7, mediaUrl("v.mp4")));
    QWidget *view = m_board->m_slideAdapters.value("v1")->getView();
    view->setFixedSize(111, 77);

    deliver({{"cmd", "updateDocGeometry"},
             {"docID", "v1"},
             {"fullScreen", 0},
             {"x", 100},
             {"y", 60},
             {"w", 400},
             {"h", 200},
             {"cw", cw},
             {"fixed", fixed}});
    QCOMPARE(view->size(), expected);
}

void tst_StudentClassBoardDocuments::ownMouseGoesOutOnlyWithTheCoursewareRight()
{
    deliver(openDoc("d1", 5, "https://h/c"));
    SlideAdapter *adapter = m_board->m_currentDocAdapter;
    QVERIFY(adapter);
    Q_EMIT adapter->signal_mouseClickedEvent(2, QPoint(10, 20), QSize(640, 480));
    QVERIFY(sentCommands("mouseEvent").isEmpty());

    setOwnRights(false, true);
    Q_EMIT adapter->signal_mouseClickedEvent(2, QPoint(10, 20), QSize(640, 480));
    const auto sent = sentCommands("mouseEvent");
    QCOMPARE(sent.size(), 1);
    const QJsonObject event = sent.first().first;
    QCOMPARE(event.value("x").toInt(), 10);
    QCOMPARE(event.value("h").toInt(), 480);
    // The name arrives whole although it holds quotes.
    QCOMPARE(event.value("name").toString(), QStringLiteral("Me \"M\""));
    QCOMPARE(event.value("uid").toString(), QStringLiteral("me"));
    QVERIFY(m_session->messages.last().dropIfOffline);
}

void tst_StudentClassBoardDocuments::scribbleModes_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("drawMode");
    QTest::addColumn<bool>("docMode");
    QTest::addColumn<bool>("penChecked");
    QTest::addColumn<int>("penType");
    QTest::addColumn<bool>("roomDraws");
    QTest::addColumn<int>("status");
    QTest::newRow("drawing") << QList<int>{2} << true << false << false << 2 << true << 2;
    QTest::newRow("courseware") << QList<int>{1} << false << true << false << 0 << false << 1;
    QTest::newRow("drawing, courseware, courseware withdrawn")
            << QList<int>{2, 1, -2} << true << false << true << 2 << true << 2;
    QTest::newRow("courseware, drawing, courseware withdrawn")
            << QList<int>{1, 2, -2} << true << false << false << 2 << true << 2;
    QTest::newRow("drawing withdrawn")
            << QList<int>{2, -3} << false << false << false << 2 << false << 0;
    QTest::newRow("both withdrawn")
            << QList<int>{3, 0} << false << false << false << 2 << false << 0;
}

void tst_StudentClassBoardDocuments::scribbleModes()
{
    QFETCH(QList<int>, steps);
    QFETCH(bool, drawMode);
    QFETCH(bool, docMode);
    QFETCH(bool, penChecked);
    QFETCH(int, penType);
    QFETCH(bool, roomDraws);
    QFETCH(int, status);
    for (const int step : steps)
        m_board->setScribbleStatus(step);

    const WhiteBoardPanel *panel = m_board->m_whiteBoardPanel;
    QCOMPARE(m_board->m_scribbleStatus, status);
    QCOMPARE(panel->isDrawMode(), drawMode);
    QCOMPARE(panel->isDocMode(), docMode);
    // The tool bar shows the pen checked on the next turn of the event loop.
    QTRY_COMPARE(m_board->m_scribbleFrame->isPenBtnChecked(), penChecked);
    QCOMPARE(m_board->m_scribbleRoom->getPenType(), penType);
    QCOMPARE(m_board->m_scribbleRoom->isDrawEnabled(), roomDraws);
    // In document mode the courseware beneath takes the mouse.
    QCOMPARE(panel->testAttribute(Qt::WA_TransparentForMouseEvents), docMode);
}

void tst_StudentClassBoardDocuments::repeatedScribbleStatusChangesNothing()
{
    m_board->setScribbleStatus(1);
    LogCapture log;
    m_board->m_scribbleFrame->setDocChecked(false);
    m_board->setScribbleStatus(1);
    QVERIFY(log.contains("scribblestatus no change"));
    // The checks reach the buttons on the next turn of the event loop.
    QCoreApplication::processEvents();
    QVERIFY(!m_board->m_scribbleFrame->getScribbleButton(QStringLiteral("docButton"))->isChecked());
    QCOMPARE(m_board->m_scribbleStatus, 1);
}

void tst_StudentClassBoardDocuments::coursewareRightOfTheOwnUser()
{
    m_board->slot_authorizedCourswareChanged("someone else", true);
    QCOMPARE(m_board->m_scribbleStatus, 0);

    m_board->slot_authorizedCourswareChanged("me", true);
    QVERIFY(UserManager::soleInstance->getSelfState()->getAuthorizeCoursware());
    QCOMPARE(m_board->m_scribbleStatus, 1);
    QVERIFY(m_board->m_whiteBoardPanel->isDocMode());
    QTRY_VERIFY(m_board->m_scribbleFrame->isDocBtnChecked());

    m_board->slot_authorizedCourswareChanged("me", false);
    QVERIFY(!UserManager::soleInstance->getSelfState()->getAuthorizeCoursware());
    QCOMPARE(m_board->m_scribbleStatus, 0);
    QVERIFY(!m_board->m_scribbleFrame->isDocEnabled());
}

void tst_StudentClassBoardDocuments::noteAreaFollowsTheTeacher()
{
    const int header = 45;
    QJsonObject mode{{"cmd", "syncNoteMode"},
                     {"docID", "note_c1_t1_01"},
                     {"mode", "2"},
                     {"pw", "300"},
                     {"ph", "645"},
                     {"pcw", "300"},
                     {"pch", "12000"},
                     {"cw", "1366"},
                     {"ch", "768"}};
    deliver(mode);
    auto *panel = qobject_cast<StudentNoteBoardPanel *>(m_board->noteBoard()->panel());
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    // The teacher's 300 x (645 - 45) page fits the third of the free width
    // or the slide height, keeping its shape.
    const int maxWidth = (m_board->width() - 1 - m_board->m_scribbleFrame->width() - 84) / 3;
    const double aspect = 300.0 / 600.0;
    const int slideHeight = m_board->m_coreSlideFrameHeight;
    const QSize expected = aspect >= double(maxWidth) / (slideHeight - header)
                                   ? QSize(maxWidth, header + int(maxWidth / aspect))
                                   : QSize(int(aspect * (slideHeight - header)), slideHeight);
    QCOMPARE(panel->size(), expected);
    const float ratio = float(expected.height() - header) / float(645 - header);
    QCOMPARE(panel->scrollRatio(), ratio);
    QCOMPARE(panel->getCanvasWidth(), expected.width());
    QCOMPARE(panel->getCanvasHeight(), int(ratio * 12000));

    // The teacher scrolled: the student's canvas follows, scaled.
    deliver({{"cmd", "syncNotePos"}, {"scroll_x_offset", 0}, {"scroll_y_offset", 300}});
    QCOMPARE(panel->findChild<QScrollArea *>()->verticalScrollBar()->value(), int(300 * ratio));

    // Only the canvas width changed: the panel keeps its size.
    mode["pcw"] = "310";
    mode["pw"] = "900";
    deliver(mode);
    QCOMPARE(panel->size(), expected);

    mode["mode"] = "1";
    deliver(mode);
    QVERIFY(!panel->isVisible());
}

QTEST_MAIN(tst_StudentClassBoardDocuments)
#include "tst_studentclassboarddocuments.moc"
