#include "boardprobe.h"
#include "brokerclassroom.h"
#include "channelpeer.h"
#include "classboardfixture.h"
#include "classclient.h"
#include "mosquittobroker.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("902");
const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

using FloatChannelTeacherBoard = TeacherBoardProbe<>;

/*
 * The teacher's float seats over the real channel: this process is the
 * teacher's client on a real broker with its board, a student is a channel
 * peer in a process of its own that reports every message it hears.
 */
class tst_TeacherClassBoardFloatChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void studentHearsTheFloatedSeats();

private:
    // The texts the student heard, in order.
    QStringList heard() const;
    QList<QJsonObject> heardCommands(const QString &cmd) const;

    MosquittoBroker m_broker;
    std::unique_ptr<ClassClient> m_teacher;
    ChannelPeer m_student;
    std::unique_ptr<MainWindow> m_window;
    FloatChannelTeacherBoard *m_board = nullptr;
};

void tst_TeacherClassBoardFloatChannel::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(startBroker(m_broker, kRoom, {kTeacher, kStudent}));
    m_teacher = std::make_unique<ClassClient>(
            ClassClient::Identity{kTeacher, "Tess", "teacher", "token-t1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    ClientContext *context = ClientContext::clientContext;
    context->appMode = AppMode1vsN;
    ClassEntry &entry = m_teacher->classEntry();
    entry.roomId = kRoom;
    entry.status = 2;
    entry.initialStatus = 2;
    QVERIFY(m_teacher->enter(kWaitMs));

    QVERIFY(m_student.start());
    m_student.enterRoom(
            MosquittoBroker::enterText(m_broker.httpAddress(), kStudent, "token-s1", kRoom, "2"));
    QTRY_COMPARE_WITH_TIMEOUT(m_student.count("loginResponse"), 1, kWaitMs);

    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());
    m_board = new FloatChannelTeacherBoard(m_window.get());
    m_board->setup();
}

void tst_TeacherClassBoardFloatChannel::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_student.kill();
    m_teacher.reset();
    UserStateStore::stop();
    m_broker.stop();
}

QStringList tst_TeacherClassBoardFloatChannel::heard() const
{
    QStringList texts;
    for (const QStringList &args : m_student.argsOf("onReciveStream"))
        texts << args.value(1);
    return texts;
}

QList<QJsonObject> tst_TeacherClassBoardFloatChannel::heardCommands(const QString &cmd) const
{
    QList<QJsonObject> commands;
    for (const QString &text : heard()) {
        const QJsonObject command
                = QJsonDocument::fromJson(text.toUtf8()).object().value("command").toObject();
        if (command.value("cmd").toString() == cmd)
            commands << command;
    }
    return commands;
}

void tst_TeacherClassBoardFloatChannel::studentHearsTheFloatedSeats()
{
    for (const char *id : {"a", "b\"c"})
        UserManager::soleInstance->addUser(
                QJsonDocument(QJsonObject{{"id", id}, {"name", id}, {"type", "student"}})
                        .toJson(QJsonDocument::Compact));

    m_board->slot_AutoAdjustLayoutStatuChange(true);
    m_board->slot_changePreviewToFloat(nullptr, QStringLiteral("a"), kCamera);
    m_board->slot_changePreviewToFloat(nullptr, QStringLiteral("b\"c"), kCamera);
    QTRY_COMPARE_WITH_TIMEOUT(heardCommands("changePreviewToFloat").size(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(heardCommands("floatPreviewLayoutMode").size(), 3, kWaitMs);
    QCOMPARE(heardCommands("floatPreviewLayoutMode").constLast().value("seats").toString(),
             QStringLiteral("a;b\"c"));

    // The late joiner's list: the template as it stands, the id escaped. It
    // is held until the class runs.
    m_board->syncFloatPreviewInfosList(kStudent);
    m_teacher->session().classStarted(true);
    QTRY_VERIFY_WITH_TIMEOUT(!heardCommands("floatPreviewList").isEmpty(), kWaitMs);
    const QString list = heard().filter(QStringLiteral("floatPreviewList")).constFirst();
    const int requestId = heardCommands("floatPreviewList").constFirst().value("requestID").toInt();
    QCOMPARE(list,
             QStringLiteral("{\"api\": \"floatstream\",\"command\": {\"requestID\": %1,"
                            "\"needAck\": 0,\"cmd\": \"floatPreviewList\",\"seats\":\"a,b\\\"c\"},"
                            "\"version\": \"2\"}")
                     .arg(requestId));
    QCOMPARE(heardCommands("floatPreviewList").constFirst().value("seats").toString(),
             QStringLiteral("a,b\"c"));
}

QTEST_MAIN(tst_TeacherClassBoardFloatChannel)
#include "tst_teacherclassboardfloatchannel.moc"
