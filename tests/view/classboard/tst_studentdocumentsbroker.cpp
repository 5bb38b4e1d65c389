#include "boardprobe.h"
#include "brokerclassroom.h"
#include "channelheard.h"
#include "channelpeer.h"
#include "classclient.h"
#include "classserverrun.h"
#include "httpserver.h"
#include "logcapture.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "webpagesupport.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/docadapter/slideadapter.h"
#include "adapter/docadapter/studentwebpptadapter.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "adapter/streamcontext.h"
#include "controller/joinstatehandler.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "modules/note_board/noteboardpanel.h"
#include "modules/note_board/noteboardtool.h"
#include "notificationcenter.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cefmanager.h>

#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

using namespace BrokerClass;

const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("901");

} // namespace

using BrokerDocBoard = StudentBoardProbe<>;

/*
 * A student's board following the teacher's documents over the real channel:
 * this process is the student's client with its board, the teacher's client
 * runs in a process of its own (the class peer program), both logged in on a
 * real broker. The teacher opens a courseware and the note area; the student
 * opens them and asks the teacher for the document's state.
 */
class tst_StudentDocumentsBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void followsTheTeachersDocumentsAndNoteArea();
    void playsTheTeachersLocalMedia();

private:
    // The commands the teacher's client heard of that name.
    QList<QJsonObject> heardByTeacher(const QString &cmd) const;

    MosquittoBroker m_broker;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_student;
    std::unique_ptr<DefaultOnlineDocSession> m_docs;
    std::unique_ptr<QWidget> m_window;
    BrokerDocBoard *m_board = nullptr;
    ChannelPeer m_teacher{"CLASSDESK_CLASSPEER"};
    HttpServer m_pages;
};

void tst_StudentDocumentsBroker::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_pages.listen());
    serveCoursewarePage(m_pages, QStringLiteral("/lesson"));
    QVERIFY(startBroker(m_broker, kRoom, {kTeacher, kStudent}));
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_docs = std::make_unique<DefaultOnlineDocSession>();
    OnlineDocSession::docSession = m_docs.get();
}

void tst_StudentDocumentsBroker::cleanupTestCase()
{
    m_teacher.kill();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    JoinStateHandler::instance()->reset();
    m_student.reset();
    OnlineDocSession::docSession = nullptr;
    m_docs.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
}

QList<QJsonObject> tst_StudentDocumentsBroker::heardByTeacher(const QString &cmd) const
{
    QList<QJsonObject> heard;
    for (const QStringList &args : m_teacher.argsOf("onlineDoc")) {
        const QJsonObject command = QJsonDocument::fromJson(args.value(0).toUtf8()).object();
        if (command.value("cmd").toString() == cmd)
            heard << command;
    }
    return heard;
}

void tst_StudentDocumentsBroker::followsTheTeachersDocumentsAndNoteArea()
{
    QVERIFY(m_teacher.startInClass({{"address", m_broker.httpAddress()},
                                    {"userId", kTeacher},
                                    {"name", "Tess"},
                                    {"role", "teacher"},
                                    {"token", "token-t1"},
                                    {"appId", kApp},
                                    {"roomId", kRoom},
                                    {"teacherId", kTeacher}},
                                   kWaitMs));

    m_student = std::make_unique<ClassClient>(
            ClassClient::Identity{kStudent, "Sam", "student", "token-s1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    ClientContext::clientContext->classController = new StudentClassController;
    ClassEntry &entry = m_student->classEntry();
    entry.roomId = kRoom;
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 700);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new BrokerDocBoard(m_window.get());
    m_board->setup();
    m_board->resize(m_window->size());
    m_window->show();
    QVERIFY(m_student->enter(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_teacherId, kTeacher, kWaitMs);
    m_teacher.command({{"op", "startClass"}});
    QTRY_COMPARE_WITH_TIMEOUT(entry.status, 2, kWaitMs);
    // As the class room page tells the session once the class runs.
    m_student->session().classStarted(true);

    // The teacher opens a web courseware: the student's board shows it and
    // asks the teacher, and only the teacher, for its state.
    QJsonObject openDoc{{"requestID", 7},
                        {"needAck", 0},
                        {"cmd", "openDoc"},
                        {"docID", "doc-1"},
                        {"docType", 5},
                        {"docUrl", m_pages.url("/lesson?id=1").toString()},
                        {"docName", "Lesson \"one\""},
                        {"backupUrls", QJsonArray{"https://backup.example/lesson?id=1"}}};
    m_teacher.command({{"op", "onlineDoc"}, {"command", compact(openDoc)}, {"target", ""}});
    QTRY_VERIFY_WITH_TIMEOUT(m_board->m_slideAdapters.contains("doc-1"), kWaitMs);
    const QSharedPointer<SlideAdapter> adapter = m_board->m_slideAdapters.value("doc-1");
    QCOMPARE(adapter->mediaName(), QStringLiteral("Lesson \"one\""));
    QCOMPARE(adapter->backupUrls(), QStringList{"https://backup.example/lesson?id=1"});
    QTRY_COMPARE_WITH_TIMEOUT(heardByTeacher("requestDocSync").size(), 1, kWaitMs);
    const QJsonObject request = heardByTeacher("requestDocSync").constFirst();
    QCOMPARE(request.value("docID").toString(), QStringLiteral("doc-1"));
    QCOMPARE(request.value("from").toString(), kStudent);

    // The teacher turns the page.
    m_teacher.command({{"op", "onlineDoc"},
                       {"command",
                        compact({{"cmd", "gotoDocPage"},
                                 {"docID", "doc-1"},
                                 {"pageIndex", 4},
                                 {"stepIndex", 1}})},
                       {"target", ""}});
    QTRY_COMPARE_WITH_TIMEOUT(adapter->getCurrentPageIndex(), 4, kWaitMs);
    // The courseware page itself turns there once it loaded, and hears the
    // message the teacher's page sent.
    auto *page = qobject_cast<StudentWebPPTAdapter *>(adapter.data());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->IsloadCompleted(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(page->pageBridge(), "fixture.calls.join(';')"),
                              QVariant("gotoSlide(3,1)"),
                              kWaitMs);
    const QString message
            = R"({"cmd": "docSendMessage","docID": "doc-1","content":{"msg":"it's", "body":{"picked":"b"}}})";
    m_teacher.command({{"op", "onlineDoc"}, {"command", message}, {"target", ""}});
    const QString handed = R"([{"msg":"it's","body":{"picked":"b"}}])";
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(page->pageBridge(), "JSON.stringify(fixture.messages)").toString(),
            handed,
            kWaitMs);

    // The teacher opens the note area beside the courseware.
    const QJsonObject noteMode{{"cmd", "syncNoteMode"},
                               {"docID", "note_c_T1_01"},
                               {"mode", "2"},
                               {"pw", "300"},
                               {"ph", "645"},
                               {"pcw", "300"},
                               {"pch", "12000"}};
    m_teacher.command({{"op", "onlineDoc"}, {"command", compact(noteMode)}, {"target", ""}});
    QTRY_VERIFY_WITH_TIMEOUT(
            m_board->noteBoard()->panel() && m_board->noteBoard()->panel()->isVisible(), kWaitMs);
}

// A media file of the teacher's computer, uploaded to the class server as
// the teacher's client uploads it: the student's board opens the address it
// is kept at as an audio document, whose player loads it from there once
// the teacher's plays.
void tst_StudentDocumentsBroker::playsTheTeachersLocalMedia()
{
    QVERIFY(m_board);
    ClassServerRun server;
    const QJsonObject seed{{"users",
                            QJsonArray{ClassServerRun::seedUser("T1", "tess", "teacher"),
                                       ClassServerRun::seedUser("S1", "sam", "student")}},
                           {"classes",
                            QJsonArray{QJsonObject{{"id", kRoom},
                                                   {"title", "Lesson"},
                                                   {"teacher", kTeacher},
                                                   {"students", QJsonArray{kStudent}},
                                                   {"startsInMinutes", 0},
                                                   {"minutes", 60}}}}};
    QVERIFY(server.start(seed));
    const QString tone = TestMedia::writeToneMp3(TestEnvironment::root() + "/Our song.mp3", 3000);
    QVERIFY(!tone.isEmpty());
    ClientContext *context = ClientContext::clientContext;
    context->setParameter(QStringLiteral("businessServerUrl"), server.baseUrl());
    DefaultBusinessService teachersClient;
    QSignalSpy uploaded(&teachersClient, &BusinessService::signal_UploadpicFinished);
    UploadPicInfo info;
    info.fileName = QStringLiteral("song.mp3");
    info.filePath = tone;
    info.senderTag = QStringLiteral("localmedia");
    teachersClient.uploadPicture(info.senderTag, info, kApp, kTeacher, kRoom, server.logIn("tess"));
    QTRY_COMPARE_WITH_TIMEOUT(uploaded.count(), 1, kWaitMs);
    const QString address = uploaded.at(0).at(2).toString();
    QVERIFY2(address.startsWith(server.baseUrl() + "/files/"), qPrintable(address));

    const QJsonObject openDoc{{"requestID", 8},
                              {"needAck", 0},
                              {"cmd", "openDoc"},
                              {"docID", "media-1"},
                              {"docType", int(DocType::Audio)},
                              {"docUrl", address},
                              {"docName", "Our song.mp3"},
                              {"backupUrls", QJsonArray()}};
    LogCapture log;
    m_teacher.command({{"op", "onlineDoc"}, {"command", compact(openDoc)}, {"target", ""}});
    QTRY_VERIFY_WITH_TIMEOUT(m_board->m_slideAdapters.contains("media-1"), kWaitMs);
    const QSharedPointer<SlideAdapter> adapter = m_board->m_slideAdapters.value("media-1");
    QCOMPARE(adapter->getTypeId(), int(DocType::Audio));
    auto *player = qobject_cast<AVPlayerBaseView *>(adapter->getView());
    QVERIFY(player);
    // The teacher's player runs: the student's follows, from the server.
    m_teacher.command({{"op", "onlineDoc"},
                       {"command",
                        compact({{"cmd", "updateAVDocControl"},
                                 {"docID", "media-1"},
                                 {"playState", 1},
                                 {"position", 0},
                                 {"playbackRate", 1.0}})},
                       {"target", ""}});
    QTRY_VERIFY2_WITH_TIMEOUT(
            log.count("AVPlayerBaseView::loaded") > 0,
            qPrintable(log.messages().mid(log.messages().size() - 60).join(QLatin1Char(10))),
            kWaitMs);
    QVERIFY(!player->isPreloading());
}

QTEST_MAIN(tst_StudentDocumentsBroker)
#include "tst_studentdocumentsbroker.moc"
