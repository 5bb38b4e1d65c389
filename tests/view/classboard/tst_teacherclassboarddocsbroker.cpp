#include "boardprobe.h"
#include "brokerclassroom.h"
#include "channelpeer.h"
#include "classboardfixture.h"
#include "classclient.h"
#include "classserverrun.h"
#include "httpserver.h"
#include "logcapture.h"
#include "mosquittobroker.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "webpagesupport.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"
#include "modules/courswarejspenetrate/courswarejspenetrateimsession.h"
#include "notificationcenter.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/exploreframe/smallclassdockexploreframe.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/mainwindow.h"
#include "view/pagecontrol/pagescontrolbar.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cefmanager.h>

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

using namespace BrokerClass;

const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("901");

} // namespace

using BrokerTeacherBoard = TeacherDocsBoard;

/*
 * The teacher's documents over the real channel: this process is the
 * teacher's client on a real broker, a student is a channel peer in a
 * process of its own that hears the teacher's commands and sends its own.
 */
class tst_TeacherClassBoardDocsBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void studentHearsTheOpenAndGetsItsSync();
    void studentPointerOnlyWithTheCoursewareRight();
    void coursewareScriptsCrossTheRelay();
    void studentFollowsThePlayer();
    void coursewarePageTalksWithTheStudents();
    void localMediaFromTheToolCase();

private:
    // The relayed courseware script commands the student heard, in order.
    QList<QJsonObject> heardScripts() const;
    // The onlineDoc command objects the student heard, as texts, in order.
    QStringList heardCommands() const;
    // Sends an onlineDoc command from the student to target.
    void sendFromStudent(const QString &command, const QString &target);

    MosquittoBroker m_broker;
    std::unique_ptr<ClassClient> m_teacher;
    ChannelPeer m_student;
    std::unique_ptr<DefaultOnlineDocSession> m_documents;
    std::unique_ptr<MainWindow> m_window;
    BrokerTeacherBoard *m_board = nullptr;
    DocItem *m_course = nullptr;
};

void tst_TeacherClassBoardDocsBroker::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(startBroker(m_broker, kRoom, {kTeacher, kStudent}));
    QCOMPARE(browserRegistered, 0);
    m_teacher = std::make_unique<ClassClient>(
            ClassClient::Identity{kTeacher, "Tess", "teacher", "token-t1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    QVERIFY(m_teacher->enter(kWaitMs));
    m_teacher->classEntry().status = 2;
    m_teacher->session().classStarted(true);
    // The room's registry, which the board asks who holds the courseware.
    UserManager::soleInstance->addUser(R"({"id":"S1","name":"Sam","type":"student"})");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController(context);
    m_documents = std::make_unique<DefaultOnlineDocSession>();
    OnlineDocSession::docSession = m_documents.get();

    QVERIFY(m_student.start());
    m_student.enterRoom(
            MosquittoBroker::enterText(m_broker.httpAddress(), kStudent, "token-s1", kRoom, "2"));
    QTRY_COMPARE_WITH_TIMEOUT(m_student.count("loginResponse"), 1, kWaitMs);

    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());
    m_board = new BrokerTeacherBoard(m_window.get());
    m_board->setup();
    m_board->attachClassBoardHeaderBar(new TestHeaderBar(m_window.get()));
    m_board->enterDocuments();
}

void tst_TeacherClassBoardDocsBroker::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    delete m_board;
    MutiDocManager::instance()->unInit();
    m_window.reset();
    OnlineDocSession::docSession = nullptr;
    m_documents.reset();
    m_student.kill();
    m_teacher.reset();
    UserStateStore::stop();
    m_broker.stop();
}

QStringList tst_TeacherClassBoardDocsBroker::heardCommands() const
{
    QStringList commands;
    for (const QStringList &args : m_student.argsOf("onReciveStream")) {
        const QJsonObject message = QJsonDocument::fromJson(args.value(1).toUtf8()).object();
        if (message.value("api").toString() == QLatin1String("onlineDoc"))
            commands << QString::fromUtf8(QJsonDocument(message.value("command").toObject())
                                                  .toJson(QJsonDocument::Compact));
    }
    return commands;
}

void tst_TeacherClassBoardDocsBroker::sendFromStudent(const QString &command, const QString &target)
{
    const QString message
            = QStringLiteral(
                      R"({"api":"onlineDoc","actorId":"S1","msg_sender":"S1","command":%1,"version":"1.0"})")
                      .arg(command);
    m_student.sendStream(QStringLiteral("stream"), message, target, false, false);
}

void tst_TeacherClassBoardDocsBroker::studentHearsTheOpenAndGetsItsSync()
{
    const QString path = QStringLiteral("https://cdn.example/les\"son.html");
    m_board->openDoc(path, QStringLiteral("Les\"son"));
    const DocContainer *container = m_board->m_DocManager->getDocContainerByPath(path);
    QVERIFY(container);
    m_course = container->doc();
    const QString id = m_course->getDocID();

    QTRY_VERIFY_WITH_TIMEOUT(!heardCommands().isEmpty(), kWaitMs);
    const QJsonObject open
            = QJsonDocument::fromJson(heardCommands().constFirst().toUtf8()).object();
    QCOMPARE(open.value("cmd").toString(), QStringLiteral("openDoc"));
    QCOMPARE(open.value("docID").toString(), id);
    QCOMPARE(open.value("docType").toInt(), 5);
    QCOMPARE(open.value("docUrl").toString(), path);
    QCOMPARE(open.value("docName").toString(), QStringLiteral("Les\"son"));
    QCOMPARE(open.value("backupUrls").toArray(), QJsonArray());

    // The student opened it and asks for the rest: the page comes back to
    // it alone.
    sendFromStudent(
            QStringLiteral(
                    R"({"requestID": 1,"needAck": 0,"cmd": "requestDocSync","docID": "%1","aspects": "","from": "S1"})")
                    .arg(id),
            kTeacher);
    QTRY_COMPARE_WITH_TIMEOUT(heardCommands().size(), 2, kWaitMs);
    const QJsonObject turn = QJsonDocument::fromJson(heardCommands().constLast().toUtf8()).object();
    QCOMPARE(turn.value("cmd").toString(), QStringLiteral("gotoDocPage"));
    QCOMPARE(turn.value("docID").toString(), id);
    QCOMPARE(turn.value("pageIndex").toInt(), 1);
    QCOMPARE(turn.value("actorId").toString(), kTeacher);
}

void tst_TeacherClassBoardDocsBroker::studentPointerOnlyWithTheCoursewareRight()
{
    QVERIFY(m_course);
    const SlideAdapter *adapter = m_course->getSlideAdapter();
    const auto pointer = [](const QString &name) {
        return QStringLiteral(
                       R"({"requestID": 5,"needAck": 0,"cmd": "mouseEvent","type": 5,"x": 30,"y": 20,"w": 400,"h": 200,"name": "%1","uid": "S1"})")
                .arg(name);
    };
    UserState *state = UserManager::soleInstance->getUserState(kStudent);
    LogCapture log;

    state->setAuthorizeCoursware(false);
    sendFromStudent(pointer(QStringLiteral("Sam before")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("mouseEvent from a sender without the courseware right"),
                             kWaitMs);
    QCOMPARE(adapter->remotePointerOwner(), QString());

    state->setAuthorizeCoursware(true);
    sendFromStudent(pointer(QStringLiteral("Sam")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(adapter->remotePointerOwner(), QStringLiteral("Sam"), kWaitMs);
}

QList<QJsonObject> tst_TeacherClassBoardDocsBroker::heardScripts() const
{
    QList<QJsonObject> scripts;
    for (const QStringList &args : m_student.argsOf("onReciveStream")) {
        const QJsonObject message = QJsonDocument::fromJson(args.value(1).toUtf8()).object();
        if (message.value("api").toString() == QLatin1String("jspenetrate"))
            scripts << message;
    }
    return scripts;
}

// The teacher's courseware page state reaches the student; the student's
// comes back only while it holds the courseware right.
void tst_TeacherClassBoardDocsBroker::coursewareScriptsCrossTheRelay()
{
    QVERIFY(m_course);
    Q_EMIT m_course->getSlideAdapter()->signal_jsPenetrateCmd(
            m_course->getDocID(), 2, 1, QStringLiteral(R"(state("x"))"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(heardScripts().size(), 1, kWaitMs);
    const QJsonObject heard = heardScripts().constFirst();
    QCOMPARE(heard.value("actorId").toString(), kTeacher);
    QCOMPARE(heard.value("version").toString(), QStringLiteral("1.0"));
    const QJsonObject command = heard.value("command").toObject();
    QCOMPARE(command.value("cmd").toString(), QStringLiteral("jspenetratecmd"));
    QCOMPARE(command.value("ipageid").toInt(), 2);
    QCOMPARE(command.value("istepid").toInt(), 1);
    QCOMPARE(command.value("jscmd").toString(), QStringLiteral(R"(state("x"))"));
    QCOMPARE(command.value("strdocid").toString(), m_course->getDocID());
    QCOMPARE(command.value("roles").toString(), QStringLiteral("teacher"));

    QSignalSpy relayed(m_board->m_jsPenetrateSession.data(),
                       &CourswareJsPenetrateImSession::signal_getjspenetratecmd);
    const auto script = [this](const QString &text) {
        return QStringLiteral(
                       R"({"api":"jspenetrate","actorId":"S1","version":"1.0","command":{"cmd":"jspenetratecmd","needAck":0,"ipageid":3,"istepid":0,"jscmd":"%1","strdocid":"%2","roles":"student"}})")
                .arg(text, m_course->getDocID());
    };
    UserState *state = UserManager::soleInstance->getUserState(kStudent);
    LogCapture log;
    state->setAuthorizeCoursware(false);
    m_student.sendStream(QStringLiteral("stream"), script("without"), QString(), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(
            log.contains("courseware script from a sender without the courseware right"), kWaitMs);
    state->setAuthorizeCoursware(true);
    m_student.sendStream(QStringLiteral("stream"), script("with"), QString(), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(relayed.size(), 1, kWaitMs);
    QCOMPARE(relayed.constFirst(),
             QList<QVariant>({m_course->getDocID(), 3, 0, QStringLiteral("with")}));
}

// The teacher's video player leads the student's copy: its pause reaches
// the room, and the student's sync request is answered once it can be.
void tst_TeacherClassBoardDocsBroker::studentFollowsThePlayer()
{
    const QString path = QStringLiteral("https://cdn.example/clip.mp4");
    // The courseware before never loads: its turn ends as a page's does.
    QTRY_VERIFY_WITH_TIMEOUT(teacherOpeningsSettled(), kWaitMs);
    m_board->openDoc(path);
    const DocContainer *container = m_board->m_DocManager->getDocContainerByPath(path);
    QVERIFY(container);
    const QString id = container->doc()->getDocID();
    auto *player = qobject_cast<AVPlayerBaseView *>(container->doc()->getIsolatedWindow());
    QVERIFY(player);
    const auto controls = [this, &id] {
        QList<QJsonObject> found;
        for (const QString &text : heardCommands()) {
            const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
            if (command.value("cmd").toString() == QLatin1String("updateAVDocControl")
                && command.value("docID").toString() == id)
                found << command;
        }
        return found;
    };

    Q_EMIT player->signal_controlUpdated(AVPlayerBaseView::PausedState, 30);
    QTRY_COMPARE_WITH_TIMEOUT(controls().size(), 1, kWaitMs);
    QCOMPARE(controls().constFirst().value("playState").toInt(), 2);
    QCOMPARE(controls().constFirst().value("position").toInt(), 30);
    QCOMPARE(controls().constFirst().value("playbackRate").toDouble(), 1.0);

    // The media never loads here: a player still preloading tells no state
    // to the asking student; its window's place it does.
    QVERIFY(player->isPreloading());
    for (const char *aspects : {"control", "geometry"})
        sendFromStudent(
                QStringLiteral(
                        R"({"requestID": 3,"needAck": 0,"cmd": "requestDocSync","docID": "%1","aspects": "%2","from": "S1"})")
                        .arg(id, QLatin1String(aspects)),
                kTeacher);
    QTRY_VERIFY_WITH_TIMEOUT(heardCommands().constLast().contains("updateDocGeometry"), kWaitMs);
    QCOMPARE(controls().size(), 1);
}

// The teacher's courseware page, in the real browser, sends its messages and
// its own page turns to the students, and hears a student's message.
void tst_TeacherClassBoardDocsBroker::coursewarePageTalksWithTheStudents()
{
    HttpServer pages;
    QVERIFY(pages.listen());
    serveCoursewarePage(pages, QStringLiteral("/course"));
    const QString path = pages.url(QStringLiteral("/course")).toString();
    // The courseware before never loads: its turn ends as a page's does.
    QTRY_VERIFY_WITH_TIMEOUT(teacherOpeningsSettled(), kWaitMs);
    m_board->openDoc(path, QStringLiteral("Course"));
    const DocContainer *container = m_board->m_DocManager->getDocContainerByPath(path);
    QVERIFY(container);
    const QString id = container->doc()->getDocID();
    auto *page = qobject_cast<CefWebPPTAdapter *>(container->doc()->getSlideAdapter());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->IsloadCompleted(), 60000);
    const auto heard = [this, &id](const QString &cmd) {
        QList<QJsonObject> found;
        for (const QString &text : heardCommands()) {
            const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
            if (command.value("cmd").toString() == cmd && command.value("docID").toString() == id)
                found << command;
        }
        return found;
    };

    evalInPage(page->pageBridge(), QStringLiteral(R"(send('choice', '{"picked":"b"}'), 1)"));
    QTRY_COMPARE_WITH_TIMEOUT(heard("docSendMessage").size(), 1, kWaitMs);
    const QJsonObject content = heard("docSendMessage").constFirst().value("content").toObject();
    QCOMPARE(content.value("msg").toString(), QStringLiteral("choice"));
    QCOMPARE(content.value("body").toObject(), QJsonObject({{"picked", "b"}}));

    // The page bar announced the first page when the page count came; the
    // page's own turn follows.
    evalInPage(page->pageBridge(), QStringLiteral("nextPage(), 1"));
    // The page count and the opening both announce the first page.
    const auto lastHeardPage = [&heard] {
        const QList<QJsonObject> turns = heard("gotoDocPage");
        return turns.isEmpty() ? 0 : turns.constLast().value("pageIndex").toInt();
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastHeardPage(), 2, kWaitMs);
    QCOMPARE(heard("gotoDocPage").constFirst().value("pageIndex").toInt(), 1);
    QCOMPARE(heard("gotoDocPage").constLast().value("pageIndex").toInt(), 2);
    QCOMPARE(heard("gotoDocPage").constLast().value("stepIndex").toInt(), 0);

    // The teacher's page bar turns the page, and the turn reaches the
    // students once the page stands there.
    PagesControlBar *bar = container->controlBar();
    QVERIFY(bar);
    // As the join watcher does once the documents are restored.
    Q_EMIT NotificationCenter::instance()->signal_enable_user_operate(true);
    bar->findChild<QPushButton *>(QStringLiteral("toNextPage"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(lastHeardPage(), 3, kWaitMs);
    bar->findChild<QPushButton *>(QStringLiteral("toLastPage"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(lastHeardPage(), 5, kWaitMs);
    QCOMPARE(bar->findChild<QLineEdit *>(QStringLiteral("pageEdit"))->text(), QStringLiteral("5"));

    // A student holding the courseware right answers through its page.
    UserManager::soleInstance->getUserState(kStudent)->setAuthorizeCoursware(true);
    sendFromStudent(
            QStringLiteral(
                    R"({"cmd": "docSendMessage","docID": "%1","content":{"msg":"reply", "body":[7]}})")
                    .arg(id),
            QString());
    const QString handed = R"([{"msg":"reply","body":[7]}])";
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(page->pageBridge(), QStringLiteral("JSON.stringify(fixture.messages)"))
                    .toString(),
            handed,
            kWaitMs);
}

// The teacher picks a media file of the computer from the tool case: it
// goes up to the class server, and the address the server keeps it at
// opens as a video document on the teacher's board, which the students are
// told to open; the address gives the file.
void tst_TeacherClassBoardDocsBroker::localMediaFromTheToolCase()
{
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
    ClientContext *context = ClientContext::clientContext;
    context->setParameter(QStringLiteral("businessServerUrl"), server.baseUrl());
    auto *business = new DefaultBusinessService(context);
    context->businessService = business;
    const QString channelToken = context->currentUser->token;
    const QByteArray clip = QByteArray("not really a film, ") + QByteArray(64 * 1024, 'v');
    const QString file
            = TestEnvironment::writeFile(TestEnvironment::root() + "/Our clip.mp4", clip);
    QStringList asked;
    m_board->setLocalMediaChooser([&](QWidget *) {
        asked << file;
        return file;
    });
    QTRY_VERIFY_WITH_TIMEOUT(teacherOpeningsSettled(), kWaitMs);
    const int heardBefore = heardCommands().size();

    // A refused upload opens nothing and says so.
    {
        LogCapture log;
        context->currentUser->token = QStringLiteral("expired");
        Q_EMIT NotificationCenter::instance()->signal_openLocalMedia();
        QTRY_VERIFY_WITH_TIMEOUT(
                log.contains("ClassBoard::onLocalMediaUploaded: the upload failed"), kWaitMs);
        QCOMPARE(asked.size(), 1);
        asked.clear();
        context->currentUser->token = server.logIn("tess");
    }

    // The tool case of a running large class offers the item.
    context->appMode = AppModeLargeClass;
    auto *toolCase = new ToolCasePopUp(m_window.get());
    toolCase->setup();
    auto *item = toolCase->findChild<SmallClassDockExploreFrameButton *>(ToolName::localMedia);
    QVERIFY(item);
    item->click();
    context->appMode = AppMode1vsN;
    QCOMPARE(asked.size(), 1);

    const QString address = server.baseUrl() + "/files/"
                            + QCryptographicHash::hash(clip, QCryptographicHash::Sha256).toHex()
                            + ".mp4";
    QTRY_VERIFY_WITH_TIMEOUT(m_board->m_DocManager->getDocContainerByPath(address), kWaitMs);
    const DocItem *document = m_board->m_DocManager->getDocContainerByPath(address)->doc();
    QCOMPARE(document->getType(), DocType::Video);
    QCOMPARE(document->getFileName(), QStringLiteral("Our clip.mp4"));
    QVERIFY(qobject_cast<AVPlayerBaseView *>(document->getIsolatedWindow()));
    const auto opening = [&] {
        for (const QString &text : heardCommands().mid(heardBefore)) {
            const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
            if (command.value("cmd").toString() == QLatin1String("openDoc")
                && command.value("docUrl").toString() == address)
                return command;
        }
        return QJsonObject();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!opening().isEmpty(), kWaitMs);
    QCOMPARE(opening().value("docType").toInt(), int(DocType::Video));
    QCOMPARE(opening().value("docName").toString(), QStringLiteral("Our clip.mp4"));

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> fetched(network.get(QNetworkRequest(QUrl(address))));
    QTRY_VERIFY_WITH_TIMEOUT(fetched->isFinished(), kWaitMs);
    QCOMPARE(fetched->error(), QNetworkReply::NoError);
    QCOMPARE(fetched->readAll(), clip);

    m_board->setLocalMediaChooser({});
    context->currentUser->token = channelToken;
    context->businessService = nullptr;
    delete business;
}

QTEST_MAIN(tst_TeacherClassBoardDocsBroker)
#include "tst_teacherclassboarddocsbroker.moc"
