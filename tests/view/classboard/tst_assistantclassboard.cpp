#include "boardprobe.h"
#include "businessreplies.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "uisupport.h"
#include "view/classboard/assistantclassboard.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("t1");
const QString kChangePath = QStringLiteral("/service/changeStreamService");

// An engine change request or acknowledgement as the channel brings it.
QString notice(const QString &api,
               const QString &serviceName,
               const QString &fromActorId,
               const QString &sender)
{
    QJsonObject message{{"api", api},
                        {"serviceName", serviceName},
                        {"fromActorId", fromActorId},
                        {"version", "1.0"}};
    if (!sender.isEmpty())
        message.insert("msg_sender", sender);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool isMasked(const QWidget *board)
{
    auto *mask = board->findChild<QWidget *>(QStringLiteral("contentMaskFrame"));
    return mask && !mask->isHidden();
}

} // namespace

using TestAssistantBoard = StudentBoardProbe<AssistantClassBoard>;

class tst_AssistantClassBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void changeWaitsForTheTeacher_data();
    void changeWaitsForTheTeacher();
    void changeWithoutATeacherFails();
    void teacherAnswersOnlyAnAssistant_data();
    void teacherAnswersOnlyAnAssistant();

private:
    void setUp(const QString &role);
    bool changeToastShown() const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
};

void tst_AssistantClassBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(kChangePath, [](const HttpServer::Request &) {
        return BusinessReplies::response(R"({"status":1,"data":{"stream_name":"trtc"}})", 200);
    });
}

void tst_AssistantClassBoard::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_room.reset();
}

void tst_AssistantClassBoard::setUp(const QString &role)
{
    m_loopback.server().clearRequests();
    m_context = enterOngoingClass(m_loopback, role);
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), role);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    ToastTipManager::instance()->init(m_window.get());
}

bool tst_AssistantClassBoard::changeToastShown() const
{
    return ToastTipManager::instance()->isToastHasDisplay(
            QStringLiteral("streamServiceAPICallFailed"));
}

void tst_AssistantClassBoard::changeWaitsForTheTeacher_data()
{
    QTest::addColumn<QString>("ack");
    QTest::addColumn<bool>("obeyed");

    const QString api = QStringLiteral("notifyChangeStreamServiceAck");
    QTest::newRow("teacher acknowledges") << notice(api, "trtc", kTeacher, kTeacher) << true;
    QTest::newRow("acknowledgement without sender field")
            << notice(api, "trtc", kTeacher, QString()) << true;
    QTest::newRow("no answer") << QString() << false;
    QTest::newRow("a student acknowledges") << notice(api, "trtc", "s2", "s2") << false;
    QTest::newRow("sent in the teacher's name") << notice(api, "trtc", kTeacher, "s2") << false;
    QTest::newRow("another engine acknowledged") << notice(api, "qx", kTeacher, kTeacher) << false;
}

void tst_AssistantClassBoard::changeWaitsForTheTeacher()
{
    QFETCH(QString, ack);
    QFETCH(bool, obeyed);
    setUp(QStringLiteral("assistant"));
    auto *board = new TestAssistantBoard(m_window.get());
    board->setTimeScale(0.001);
    board->setup();
    QSignalSpy leaves(board, &ClassBoard::signal_leave);

    board->doChangeStreamSdk(QStringLiteral("zego"), QStringLiteral("trtc"), true);
    // The teacher is asked, not the business server.
    const QList<QJsonObject> asked = m_room->sent(QStringLiteral("notifyChangeStreamService"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.constFirst().value("serviceName").toString(), QStringLiteral("trtc"));
    QCOMPARE(asked.constFirst().value("fromActorId").toString(), QStringLiteral("me"));
    QCOMPARE(m_room->im.messages.constLast().target, kTeacher);
    QCOMPARE(board->m_contentStateKey, QStringLiteral("chaningStreamServiceHint"));
    QVERIFY(isMasked(board));
    QVERIFY(m_context->classController->isChangingStreamSdk());

    if (!ack.isEmpty())
        m_room->receive(ack);
    if (obeyed) {
        QVERIFY(!m_context->classController->isChangingStreamSdk());
        QVERIFY(!isMasked(board));
        // A second request starts a new wait rather than being refused.
        board->doChangeStreamSdk(QStringLiteral("zego"), QStringLiteral("trtc"), true);
        QCOMPARE(m_room->sent(QStringLiteral("notifyChangeStreamService")).size(), 2);
    } else {
        // The wait ends unanswered: the change failed.
        QTRY_VERIFY(changeToastShown());
        QVERIFY(!m_context->classController->isChangingStreamSdk());
        QVERIFY(!isMasked(board));
    }
    QCOMPARE(m_loopback.server().requests(kChangePath).size(), 0);
    QCOMPARE(leaves.count(), 0);
}

void tst_AssistantClassBoard::changeWithoutATeacherFails()
{
    setUp(QStringLiteral("assistant"));
    m_context->currentClass->teacherId.clear();
    auto *board = new TestAssistantBoard(m_window.get());
    board->setup();

    board->doChangeStreamSdk(QStringLiteral("zego"), QStringLiteral("trtc"), true);
    QVERIFY(m_room->sent(QStringLiteral("notifyChangeStreamService")).isEmpty());
    QVERIFY(!m_context->classController->isChangingStreamSdk());
    QTRY_VERIFY(changeToastShown());
}

void tst_AssistantClassBoard::teacherAnswersOnlyAnAssistant_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("log");

    const QString api = QStringLiteral("notifyChangeStreamService");
    QTest::newRow("assistant asks") << notice(api, "trtc", "a1", "a1") << true << QString();
    QTest::newRow("student asks") << notice(api, "trtc", "s2", "s2") << false
                                  << "not from an assistant, ignored";
    QTest::newRow("sent in an assistant's name")
            << notice(api, "trtc", "a1", "s2") << false << "on behalf of someone else";
    QTest::newRow("engine already running") << notice(api, "zego", "a1", "a1") << false
                                            << "-- has changed to the notified stream service";
}

void tst_AssistantClassBoard::teacherAnswersOnlyAnAssistant()
{
    QFETCH(QString, request);
    QFETCH(bool, answered);
    QFETCH(QString, log);
    setUp(QStringLiteral("teacher"));
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"a1","name":"Ann","type":"assistant"})"));
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"s2","name":"Sam","type":"student"})"));
    QVERIFY(UserManager::soleInstance->getAssistants().contains(QStringLiteral("a1")));
    auto *board = new TeacherClassBoard(m_window.get());
    board->setup();
    board->streamContextInitialized();
    QSignalSpy leaves(board, &ClassBoard::signal_leave);
    LogCapture logs;

    m_room->receive(request);
    const QList<QJsonObject> acks = m_room->sent(QStringLiteral("notifyChangeStreamServiceAck"));
    if (answered) {
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks.constFirst().value("serviceName").toString(), QStringLiteral("trtc"));
        QCOMPARE(acks.constFirst().value("fromActorId").toString(), QStringLiteral("me"));
        QCOMPARE(m_room->im.messages.constLast().target, QStringLiteral("a1"));
        // The teacher moves the class: the server is asked without force,
        // and its answer takes the teacher to the new engine.
        QTRY_COMPARE(leaves.count(), 1);
        const QList<HttpServer::Request> posts = m_loopback.server().requests(kChangePath);
        QCOMPARE(posts.size(), 1);
    } else {
        QVERIFY(acks.isEmpty());
        QVERIFY2(logs.contains(log), qPrintable(logs.messages().join('\n')));
        QCOMPARE(m_loopback.server().requests(kChangePath).size(), 0);
        QCOMPARE(leaves.count(), 0);
    }
}

QTEST_MAIN(tst_AssistantClassBoard)
#include "tst_assistantclassboard.moc"
