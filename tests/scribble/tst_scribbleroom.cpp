// The whiteboard room, its drawing contexts and its picture upload, over the
// real engine library (loaded from this test's Frameworks folder) and a
// business server on the loopback.
#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "scribble/windows/scribbleroomdelegate.h"
#include "testenvironment.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// The in-class session, keeping the colours the room hands out.
class ColourSession : public LoopbackImSession
{
public:
    using LoopbackImSession::LoopbackImSession;
    void setScribbleColor(const QString &target, unsigned int colour) override
    {
        colours << qMakePair(target, colour);
    }
    QList<QPair<QString, unsigned int>> colours;
};

// The engine's side of one upload.
class UploadResult : public Scribble::IRoomUploadImageCallback
{
public:
    bool QueryInterface(int, void **) override { return false; }
    int AddRef() override { return ++references; }
    int Release() override { return --references; }
    void onUploadResult(bool ok, const QString &message, const QString &url) override
    {
        results << QVariantList{ok, message, url};
    }

    int references = 1;
    QList<QVariantList> results;
};

} // namespace

class tst_ScribbleRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void initialize_data();
    void initialize();
    void scribblePort_data();
    void scribblePort();
    void translateId_data();
    void translateId();
    void penColours();
    void enterFailedReports();
    void contexts();

    void drawAreaCoversPanel();
    void unboundContextDoesNothing();
    void studentKeepsPagesOnReset();

    void uploadNames_data();
    void uploadNames();
    void uploadAnswers();

private:
    std::unique_ptr<ScribbleRoom> initialisedRoom(Scribble::seatRole role);

    LoopbackContext m_loopback;
    QByteArray m_uploadAnswer;
};

void tst_ScribbleRoom::initTestCase()
{
    // No report server here: the beacons a room sends as it enters stay in
    // the test. Sent, each would fail, and the sender's thread would read the
    // context's lines while the next function's set-up replaces the context.
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(QStringLiteral("/file/upload"), [this](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = m_uploadAnswer;
        return response;
    });
}

void tst_ScribbleRoom::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
}

void tst_ScribbleRoom::init()
{
    m_loopback.reset();
    m_uploadAnswer
            = R"({"status":"ok","message":"","data":{"name":"n","oss":"https://cdn.example/p.png"}})";
}

void tst_ScribbleRoom::cleanup()
{
    delete std::exchange(ImSession::imSession, nullptr);
}

std::unique_ptr<ScribbleRoom> tst_ScribbleRoom::initialisedRoom(Scribble::seatRole role)
{
    // Entering sets the role; no service answers at this port.
    m_loopback.context()->setParameter(QStringLiteral("scribbleport"), QStringLiteral("1"));
    auto room = std::make_unique<ScribbleRoom>();
    if (!room->initialize())
        return nullptr;
    room->EnterRoom(role, QStringLiteral("c1"), QStringLiteral("1001"), Scribble::roomType_Other);
    return room;
}

void tst_ScribbleRoom::initialize_data()
{
    QTest::addColumn<QString>("newScribble");
    QTest::addColumn<bool>("engineLoaded");

    QTest::newRow("engine") << "false" << true;
    QTest::newRow("new engine, in capitals") << "TRUE" << false;
}

void tst_ScribbleRoom::initialize()
{
    QFETCH(QString, newScribble);
    QFETCH(bool, engineLoaded);
    m_loopback.context()->setParameter(QStringLiteral("newScribble"), newScribble);
    m_loopback.context()->setParameter(QStringLiteral("scribbleServerUrl"),
                                       QStringLiteral("127.0.0.1"));
    ScribbleRoom room;
    QVERIFY(room.initialize());
    QVERIFY(room.isInitialized());
    QVERIFY(room.initialize());

    // Given back before the library goes.
    if (Scribble::IArea *area = room.createScribbleArea())
        QVERIFY(engineLoaded && area->Release() == 0);
    else
        QVERIFY(!engineLoaded);
    LogCapture log;
    room.EnterRoom(Scribble::seatRole_Teacher,
                   QStringLiteral("c1"),
                   QStringLiteral("1001"),
                   Scribble::roomType_Other);
    QCOMPARE(log.contains(QStringLiteral("ScribbleRoom::EnterRoom but not init")), !engineLoaded);

    QVERIFY(room.uninitialize());
    QVERIFY(!room.isInitialized());
    QVERIFY(!room.createScribbleArea());
}

void tst_ScribbleRoom::scribblePort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");

    QTest::newRow("empty") << "" << 9311;
    QTest::newRow("no number") << "abc" << 9311;
    QTest::newRow("zero") << "0" << 9311;
    QTest::newRow("a port") << "9400" << 9400;
}

void tst_ScribbleRoom::scribblePort()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(ScribbleRoom::scribblePort(text), port);
}

void tst_ScribbleRoom::translateId_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("logged");

    QTest::newRow("a number") << "1234" << 1234 << false;
    QTest::newRow("eleven digits") << "13912345678" << 912345678 << false;
    QTest::newRow("no number") << "abc" << 0 << true;
    QTest::newRow("no number at the end") << "1234567890x" << 0 << true;
}

void tst_ScribbleRoom::translateId()
{
    QFETCH(QString, userId);
    QFETCH(int, id);
    QFETCH(bool, logged);
    ScribbleRoom room;
    LogCapture log;
    QCOMPARE(room.translateId(userId), id);
    QCOMPARE(log.contains(QStringLiteral("ScribbleRoom::Scribble:translateId id failed")), logged);
    room.saveUserIdPair(userId, id);
    QCOMPARE(room.getStrUseId(id), userId);
    QCOMPARE(room.getStrUseId(77), QStringLiteral("77"));
}

void tst_ScribbleRoom::penColours()
{
    auto *session = new ColourSession(QStringLiteral("t1"));
    ImSession::imSession = session;
    ScribbleRoom room;
    const QList<QRgb> expected{4291952640u, 4278235113u, 4294952448u};
    for (int user = 1; user <= 3; ++user) {
        QString userId = QString::number(user);
        room.assignScribbleColor(userId);
    }
    QCOMPARE(session->colours.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(session->colours.at(i).first, QString::number(i + 1));
        QCOMPARE(QRgb(session->colours.at(i).second), expected.at(i));
    }
    for (int user = 4; user <= 8; ++user)
        room.getScribblePenColorForUser(QString::number(user));
    QCOMPARE(room.getScribblePenColorForUser(QStringLiteral("9")), expected.at(0));
    QCOMPARE(room.getScribblePenColorForUser(QStringLiteral("1")), expected.at(0));
    QCOMPARE(room.getScribblePenColorForUser(QStringLiteral("10")), expected.at(1));
}

void tst_ScribbleRoom::enterFailedReports()
{
    std::unique_ptr<ScribbleRoom> room = initialisedRoom(Scribble::seatRole_Student);
    QVERIFY(room);
    ReportRecorder reports;
    QSignalSpy result(room.get(), &ScribbleRoom::EnterRoomResult);
    room->onEnterFailed(5, QStringLiteral("room closed"));
    QCOMPARE(result.size(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 5);
    const QList<QVariantList> joins
            = reports.arguments(QStringLiteral("ReportScribbleInfo::joinRoomResult"));
    QCOMPARE(joins.size(), 1);
    QCOMPARE(joins.at(0).value(1).toString(), QStringLiteral("code-5,room closed"));
}

void tst_ScribbleRoom::contexts()
{
    ScribbleRoom unloaded;
    QVERIFY(!unloaded.createOrGetContextByDocId(QStringLiteral("d")));

    std::unique_ptr<ScribbleRoom> room = initialisedRoom(Scribble::seatRole_Teacher);
    QVERIFY(room);
    QVERIFY(!room->closeContextByDocId(QStringLiteral("d")));
    ScribbleContext *context = room->createOrGetContextByDocId(QStringLiteral("d"));
    QVERIFY(context);
    QCOMPARE(room->createOrGetContextByDocId(QStringLiteral("d")), context);
    QCOMPARE(room->getContextByDocId(QStringLiteral("d")), context);
    QVERIFY(room->closeContextByDocId(QStringLiteral("d")));
    QVERIFY(!room->getContextByDocId(QStringLiteral("d")));

    // Pen settings without an engine room answer what was set.
    ScribbleRoom settings;
    QCOMPARE(settings.getPenWidth(), 0);
    QCOMPARE(settings.getSmartEraserWidth(), 3);
    settings.setPenWidth(6);
    QCOMPARE(settings.getPenWidth(), 6);
    // With one, the engine's answer.
    room->setPenWidth(7);
    room->SetPenColor(Qt::blue);
    QCOMPARE(room->getPenWidth(), 7);
    QCOMPARE(room->getPenColor(), QColor(Qt::blue));
}

void tst_ScribbleRoom::drawAreaCoversPanel()
{
    std::unique_ptr<ScribbleRoom> room = initialisedRoom(Scribble::seatRole_Teacher);
    QVERIFY(room);
    QFrame panel;
    panel.resize(800, 600);
    ScribbleContext *context = room->createOrGetContextByDocId(QStringLiteral("d"));
    context->attachToDrawArea(&panel);
    QVERIFY(context->isBound());
    QCOMPARE(context->hostFrame()->parentWidget(), &panel);

    context->setDrawArea(0, 0, 0, 300);
    QVERIFY(context->hostFrame()->size() != QSize(800, 600));
    context->setDrawArea(10, 20, 640, 360);
    QCOMPARE(context->hostFrame()->size(), QSize(800, 600));
    const QList<QWidget *> canvases
            = context->hostFrame()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(canvases.size(), 1);
    QCOMPARE(canvases.first()->geometry(), QRect(10, 20, 640, 360));
    QVERIFY(!canvases.first()->testAttribute(Qt::WA_NativeWindow));

    // A second attach binds nothing again.
    context->attachToDrawArea(&panel);
    QCOMPARE(context->hostFrame()
                     ->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)
                     .size(),
             1);
    context->attachToDrawArea(nullptr);
    QVERIFY(context->hostFrame()->isHidden());

    QPixmap picture;
    QVERIFY(context->capture(&picture));
    QCOMPARE(picture.size(), QSize(640, 360));
    QVERIFY(!context->capture(nullptr));
}

void tst_ScribbleRoom::unboundContextDoesNothing()
{
    std::unique_ptr<ScribbleRoom> room = initialisedRoom(Scribble::seatRole_Teacher);
    QVERIFY(room);
    ScribbleContext *context = room->createOrGetContextByDocId(QStringLiteral("d"));
    context->attachToDrawArea(nullptr);
    QVERIFY(!context->hostFrame());
    context->ShowPage(2);
    context->setCmdType(Scribble::CmdType_Clear);
    context->insertImage(QStringLiteral("https://cdn.example/p.png"), false);
    QVERIFY(!context->getCmdState(Scribble::CmdType_Undo));
    QVERIFY(!context->haveStoke());
    QVERIFY(!context->smartpenReconnect());

    LogCapture log;
    context->reset();
    QVERIFY(!context->scribbleArea());
    QVERIFY(!context->haveStoke());
    QVERIFY(log.contains(
            QStringLiteral("scribblecontext::haveStoke failed, m_pScribbleArea is NULL")));
}

// Strokes a student's board shows are the teacher's: leaving a document
// drops the student's view of them, never the strokes.
void tst_ScribbleRoom::studentKeepsPagesOnReset()
{
    for (const Scribble::seatRole role : {Scribble::seatRole_Student, Scribble::seatRole_Teacher}) {
        std::unique_ptr<ScribbleRoom> room = initialisedRoom(role);
        QVERIFY(room);
        QFrame panel;
        panel.resize(400, 300);
        ScribbleContext *context = room->createOrGetContextByDocId(QStringLiteral("d"));
        context->attachToDrawArea(&panel);
        const QByteArray line
                = R"({"op":"stroke","doc":"d","page":1,"strokes":[{"id":"s1",)"
                  R"("kind":2,"colour":4291952640,"width":40,"points":[100,100,900,900]}]})";
        room->replayScribble(line);
        QVERIFY(context->haveStoke());
        context->DestroyAllPages();
        QCOMPARE(context->haveStoke(), role == Scribble::seatRole_Student);
    }
}

void tst_ScribbleRoom::uploadNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("picture") << "board.png"
                             << ".png";
    QTest::newRow("several points") << "a.b.jpeg"
                                    << ".jpeg";
    QTest::newRow("no suffix") << "picture"
                               << ".";
}

void tst_ScribbleRoom::uploadNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, suffix);
    const QString path = TestEnvironment::freshDir(QStringLiteral("uploads")) + '/' + fileName;
    QImage(8, 8, QImage::Format_RGB32).save(path, "PNG");
    ScribbleRoomDelegate uploader(nullptr);
    QSignalSpy started(m_loopback.context()->businessService,
                       &BusinessService::signal_UploadpicStart);
    UploadResult result;
    uploader.uploadImage(path, &result);
    uploader.uploadImage(path, &result);
    QCOMPARE(started.size(), 2);
    QCOMPARE(result.references, 3);
    const QString first = started.at(0).at(1).toString();
    const QString second = started.at(1).at(1).toString();
    QVERIFY(first != second);
    for (const QString &name : {first, second}) {
        QVERIFY2(name.endsWith(suffix), qPrintable(name));
        const QString uuid = name.left(name.size() - suffix.size());
        QCOMPARE(uuid.size(), 36);
        QVERIFY(!QUuid(uuid).isNull());
    }
    QTRY_COMPARE(result.results.size(), 2);
    QCOMPARE(result.results.at(0),
             (QVariantList{true, QString(), QStringLiteral("https://cdn.example/p.png")}));
    QCOMPARE(result.references, 1);
}

void tst_ScribbleRoom::uploadAnswers()
{
    ScribbleRoomDelegate uploader(nullptr);
    UploadResult result;
    QSignalSpy started(m_loopback.context()->businessService,
                       &BusinessService::signal_UploadpicStart);
    m_uploadAnswer = R"({"status":"error","message":"refused"})";
    const QString path = TestEnvironment::freshDir(QStringLiteral("answers")) + "/p.png";
    QImage(8, 8, QImage::Format_RGB32).save(path, "PNG");
    uploader.uploadImage(path, &result);
    QCOMPARE(started.size(), 1);
    const QString name = started.at(0).at(1).toString();

    // Another caller's uploads and tags are not this delegate's.
    uploader.uploadpicFinished(QStringLiteral("TUYA"), name, QStringLiteral("https://x/y"), 0, 0);
    uploader.uploadpicFinished(QStringLiteral("tuya"), QStringLiteral("other.png"), {}, 0, 0);
    QVERIFY(result.results.isEmpty());
    QTRY_COMPARE(result.results.size(), 1);
    QCOMPARE(result.results.at(0), (QVariantList{false, QString(), QString()}));

    // A file that cannot be read is answered at once.
    uploader.uploadImage(QStringLiteral("/nonexistent/p.png"), &result);
    QCOMPARE(result.results.size(), 2);
    QCOMPARE(result.results.at(1).at(0).toBool(), false);

    // Reset drops what is pending, unanswered.
    QSignalSpy finished(m_loopback.context()->businessService,
                        &BusinessService::signal_UploadpicFinished);
    uploader.uploadImage(path, &result);
    uploader.reset();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(result.results.size(), 2);

    // Without a business client the failure is answered at once, and the
    // engine's reference given back.
    auto *service = m_loopback.context()->businessService;
    m_loopback.context()->businessService = nullptr;
    UploadResult unserved;
    uploader.uploadImage(path, &unserved);
    m_loopback.context()->businessService = service;
    QCOMPARE(unserved.results, (QList<QVariantList>{{false, QString(), QString()}}));
    QCOMPARE(unserved.references, 1);
}

QTEST_MAIN(tst_ScribbleRoom)
#include "tst_scribbleroom.moc"
