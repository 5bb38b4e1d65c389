#include "../view/classboard/classboardfixture.h"
#include "boardprobe.h"
#include "loopbackimsession.h"
#include "recordingchannel.h"
#include "uisupport.h"

#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/defaultimsession.h"
#include "classtools/classtool.h"
#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "view/exploreframe/smallclassdockexploreframe.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QJsonDocument>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

const QString kName = QStringLiteral("toolset_notes");
const QString kType = QStringLiteral("notes");

// A class tool that exists only here: it writes down what its board asks.
class NotesTool : public ClassTool
{
public:
    using ClassTool::ClassTool;

    void openForTeacher(ClassToolHost &host) override
    {
        calls << QStringLiteral("open");
        windowParent = host.toolWindowParent();
    }
    void receive(ClassToolHost &host, const QString &type, const QString &command) override
    {
        const QJsonDocument sent = QJsonDocument::fromJson(command.toUtf8());
        calls << QStringLiteral("%1:%2").arg(
                type, QString::fromUtf8(sent.toJson(QJsonDocument::Compact)));
        windowParent = host.toolWindowParent();
    }
    void close() override { calls << QStringLiteral("close"); }

    QStringList calls;
    QPointer<QWidget> windowParent;
};

// Offered while the class runs, after the tools the case places itself.
ClassToolKind notesKind()
{
    return {kName,
            {kType},
            [](const ClientContext &context) {
                return context.currentClass && context.currentClass->status == 2;
            },
            [](QObject *parent) -> ClassTool * {
                return new NotesTool(parent);
            }};
}

template<class Board>
NotesTool *notesOf(Board *board)
{
    return static_cast<NotesTool *>(board->madeClassTool(kName));
}

} // namespace

/*
 * A class tool added from its own files and the registry alone: the tool
 * case offers it and a click opens it on the teacher's board; a teacher's
 * in-class message of its type, through the in-class session, reaches the
 * student's board's tool, and a student's does not; the class's end closes
 * it.
 */
class tst_ClassTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void aKindTakenOnceByNameAndType_data();
    void aKindTakenOnceByNameAndType();
    void theToolCaseOffersItAndItsClickOpensIt();
    void aTeachersMessageReachesTheStudentsTool_data();
    void aTeachersMessageReachesTheStudentsTool();

private:
    RecordingChannel *m_channel = nullptr;
};

void tst_ClassTool::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(ClassToolRegistry::add(notesKind()));
    m_channel = RecordingChannel::enter(MsgChannelManager::instance(), true);
    QVERIFY(m_channel);
}

void tst_ClassTool::cleanupTestCase()
{
    ClassToolRegistry::remove(kName);
}

void tst_ClassTool::aKindTakenOnceByNameAndType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("added");

    QTest::newRow("its-name") << kName << "other" << false;
    QTest::newRow("its-message-type") << "toolset_other" << kType << false;
    QTest::newRow("the-dice-type") << "toolset_other"
                                   << "dice" << false;
    QTest::newRow("the-timer-type") << "toolset_other"
                                    << "timer" << false;
    QTest::newRow("the-responder-type") << "toolset_other"
                                        << "responder" << false;
    QTest::newRow("the-sign-out-type") << "toolset_other"
                                       << "signOut" << false;
    QTest::newRow("the-random-call-name") << ToolName::randomRollCall << "other" << false;
    QTest::newRow("the-gather-name") << ToolName::mass << "other" << false;
    QTest::newRow("the-note-board-name") << ToolName::noteBoard << "other" << false;
    QTest::newRow("no-name") << ""
                             << "other" << false;
    QTest::newRow("new-name-and-type") << "toolset_other"
                                       << "other" << true;
}

void tst_ClassTool::aKindTakenOnceByNameAndType()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, added);
    ClassToolKind kind = notesKind();
    kind.name = name;
    kind.messageTypes = QStringList{type};

    QCOMPARE(ClassToolRegistry::add(kind), added);
    QCOMPARE(ClassToolRegistry::named(kName)->messageTypes, QStringList{kType});
    ClassToolRegistry::remove(QStringLiteral("toolset_other"));
    QVERIFY(!ClassToolRegistry::takingMessage(QStringLiteral("other")));
}

void tst_ClassTool::theToolCaseOffersItAndItsClickOpensIt()
{
    LoopbackImSession session(QStringLiteral("me"));
    session.sessionStarted = true;
    ImSession::imSession = &session;
    BoardWindow boardWindow;
    boardWindow.open(QSize(1280, 720));
    boardWindow.enterRunningClass(QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    boardWindow.context->appMode = AppMode1vsN;
    boardWindow.context->runTimeState->setMsgChannelConnect(true);
    auto *board = boardWindow.addBoardOnSlides<TeacherBoardProbe<>>(QSize(1280, 720));

    auto *menu = new ToolCasePopUp(boardWindow.window.get());
    menu->setup();
    QCOMPARE(menu->toolList().last(), kName);
    auto *item = menu->findChild<SmallClassDockExploreFrameButton *>(kName);
    QVERIFY(item);
    item->click();
    QTRY_VERIFY(notesOf(board));
    QTRY_COMPARE(notesOf(board)->calls, QStringList{"open"});
    QCOMPARE(notesOf(board)->windowParent.data(), board->getToolParentWidget());
    QVERIFY(menu->isHidden());

    // Once the class is over the case no longer offers it.
    boardWindow.context->currentClass->status = 3;
    menu->setToolButtonShow();
    QVERIFY(!menu->toolList().contains(kName));

    delete menu;
    boardWindow.close(board);
    ImSession::imSession = nullptr;
}

void tst_ClassTool::aTeachersMessageReachesTheStudentsTool_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("from-the-teacher")
            << R"({"api":"notes","msg_sender":"t1","command":{"page":2},"version":"1.0"})"
            << QStringList{R"(notes:{"page":2})", "close"};
    QTest::newRow("from-a-student")
            << R"({"api":"notes","msg_sender":"s9","command":{"page":2},"version":"1.0"})"
            << QStringList{};
    QTest::newRow("of-another-type")
            << R"({"api":"noted","msg_sender":"t1","command":{"page":2},"version":"1.0"})"
            << QStringList{};
}

void tst_ClassTool::aTeachersMessageReachesTheStudentsTool()
{
    QFETCH(QString, message);
    QFETCH(QStringList, calls);
    BoardWindow boardWindow;
    boardWindow.open(QSize(1280, 720));
    boardWindow.enterRunningClass(QStringLiteral(R"({"id":"me","name":"Me","type":"student"})"),
                                  QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_id":"t1"})"));
    boardWindow.context->currentClass->teacherId = QStringLiteral("t1");
    boardWindow.context->appMode = AppMode1vsN;
    auto session = std::make_unique<DefaultImSession>();
    ImSession::imSession = session.get();
    session->open(QStringLiteral("classroom"));
    QVERIFY(session->join(QStringLiteral("me"),
                          QStringLiteral("Me"),
                          QStringLiteral("student"),
                          QStringLiteral("app"),
                          QStringLiteral("c1")));
    session->startSession();
    auto *board = boardWindow.addBoardOnSlides<StudentBoardProbe<>>(QSize(1280, 720));

    Q_EMIT ChannelWithBypassAgent::instance()->signal_receiveStreamMsg(message);
    // The class's end closes the tools the board made.
    board->resetClassToolsAndOnlineTest();
    const NotesTool *notes = notesOf(board);
    const QStringList made = notes ? notes->calls : QStringList{};
    const bool overTheBoard = notes && notes->windowParent == board->getToolParentWidget();

    boardWindow.close(board);
    ImSession::imSession = nullptr;
    session.reset();
    m_channel->clear();
    QCOMPARE(made, calls);
    QCOMPARE(overTheBoard, !calls.isEmpty());
}

QTEST_MAIN(tst_ClassTool)
#include "tst_classtool.moc"
