#pragma once

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "boardprobe.h"
#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "view/classboard/classboard.h"
#include "view/common/toasttipmanager.h"
#include "view/headview/classboardactionframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>

// A teacher board whose document manager is handed over as the join
// sequence does, after the slide showed in the content area.
class TeacherDocsBoard : public TeacherBoardProbe<>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;

    void enterDocuments()
    {
        m_mainContent = 2;
        m_DocManager = MutiDocManager::instance()->init(this);
    }
};

// The teacher's openings in progress end as loaded pages end theirs: the
// courseware on show, whose page never loads here, makes its first jump.
// True once no opening is left.
inline bool teacherOpeningsSettled()
{
    MutiDocManager *manager = MutiDocManager::instance();
    const DocContainer *current = manager->getCurrentDocContainer();
    if (manager->isOpening() && current && current->getType() == DocType::WebPPT)
        QMetaObject::invokeMethod(current->doc()->getSlideAdapter(), "delayJump");
    return !manager->isOpening();
}

// A class board whose protected members the tests read, and which records
// the leave steps the role boards hook into.
class TestBoard : public ClassBoardProbe<>
{
public:
    using ClassBoardProbe::ClassBoardProbe;

    QStringList steps;
    // The red-packet commands that reached the board, as "cmd args".
    QStringList redPackets;

    void slot_saveSingleBlackBoard() override { steps << QStringLiteral("saveSingleBlackBoard"); }
    void slot_redPacketStart(const QString &message) override
    {
        redPackets << QStringLiteral("start ") + message;
    }
    void slot_redPacketAward(const QString &message) override
    {
        redPackets << QStringLiteral("award ") + message;
    }
    void slot_redPacketStop(const QString &message) override
    {
        redPackets << QStringLiteral("stop ") + message;
    }

protected:
    void restoreChildWindow() override { steps << QStringLiteral("restoreChildWindow"); }
    void prevExitClassRoom() override
    {
        steps << QStringLiteral("prev");
        ClassBoard::prevExitClassRoom();
    }
    void postExitClassRoom() override
    {
        steps << QStringLiteral("post");
        ClassBoard::postExitClassRoom();
    }
};

// A header bar that hands out its action frame and its network button, as
// the real bar does.
class TestHeaderBar : public ClassBoardHeaderBar
{
public:
    explicit TestHeaderBar(QWidget *parent)
        : ClassBoardHeaderBar(parent)
        , actionFrame(new ClassBoardActionFrame(this))
        , networkButton(new QWidget(this))
    {
        networkButton->setGeometry(100, 10, 30, 20);
    }
    ClassBoardActionFrame *getActionFrame() const override { return actionFrame; }
    QWidget *getNetworButton() const override { return networkButton; }

    ClassBoardActionFrame *actionFrame;
    QWidget *networkButton;
};

// A student "Stu <id>" of the class, online or not.
inline User *addStudent(const QString &id, bool online)
{
    User *user = UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"Stu %1","type":"student"})").arg(id));
    UserManager::soleInstance->getUserState(id)->setOnline(online);
    return user;
}

// A fresh context in an ongoing one-to-N class "c1" whose teacher is "t1",
// running the engine "zego", for the own user "me" of role, with the class
// controller of the role. The caller sets another mode or status after it.
inline ClientContext *enterOngoingClass(LoopbackContext &loopback, const QString &role)
{
    ClientContext *context = loopback.reset();
    context->streamService = QStringLiteral("zego");
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1","token":"tok"})").arg(role));
    if (role == QLatin1String("teacher"))
        context->classController = new TeacherClassController(context);
    else if (role == QLatin1String("assistant"))
        context->classController = new AssistantClassController(context);
    else
        context->classController = new StudentClassController(context);
    context->currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_id":"t1"})"));
    context->currentClass->setParent(context);
    context->currentClass->status = 2;
    context->currentClass->teacherId = QStringLiteral("t1");
    // After the class record, which sets the mode from its scenario.
    context->appMode = AppMode1vsN;
    return context;
}

/*
 * The main window a board test runs its board in, with the toasts over it,
 * and a fresh application context: opened before each test and closed after
 * it, the users the test added going with it.
 */
class BoardWindow
{
public:
    // A main window of that size with its transparent layer and the toasts
    // over it, and a fresh context.
    void open(const QSize &size)
    {
        window = std::make_unique<MainWindow>();
        window->resize(size);
        window->create_transparent_layer();
        ToastTipManager::instance()->init(window.get());
        context = std::make_unique<ClientContext>();
        ClientContext::clientContext = context.get();
    }

    // The own user (its record as JSON) in the class of that record, which
    // runs. The caller sets the class type after it.
    void enterRunningClass(const QString &self,
                           const QString &classRecord
                           = QStringLiteral(R"({"id":"c1","roomid":"c1"})"))
    {
        context->currentUser = UserManager::soleInstance->addSelf(self);
        context->currentClass = new ClassEntry(classRecord);
        context->currentClass->setParent(context.get());
        context->currentClass->status = 2;
    }

    // A board of that size in the window, set up with the slides in its
    // content area, as in a running class.
    template<class Board>
    Board *addBoardOnSlides(const QSize &size)
    {
        auto *board = new Board(window.get());
        board->setFixedSize(size);
        board->setup();
        board->flipContentToSlide();
        return board;
    }

    // The board goes first, while the toasts and the context it uses are
    // still there.
    void close(QWidget *board)
    {
        delete board;
        ToastTipManager::instance()->uninit();
        window.reset();
        ClientContext::clientContext = nullptr;
        context.reset();
        UserManager::soleInstance->reset();
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ClientContext> context;
};

/*
 * The own user's recording in-class session, open in the class, and the
 * document session over it, as the program's sessions: from initTestCase to
 * cleanupTestCase.
 */
class RecordingDocSessions
{
public:
    RecordingDocSessions()
    {
        im.inclassOpen = true;
        ImSession::imSession = &im;
        OnlineDocSession::docSession = &docs;
    }
    ~RecordingDocSessions()
    {
        OnlineDocSession::docSession = nullptr;
        ImSession::imSession = nullptr;
    }
    RecordingDocSessions(const RecordingDocSessions &) = delete;
    RecordingDocSessions &operator=(const RecordingDocSessions &) = delete;

    LoopbackImSession im{QStringLiteral("me")};
    DefaultOnlineDocSession docs;
};

/*
 * A board's window in an ongoing one-to-N class (enterOngoingClass) over a
 * loopback stream room on the engine stand-in, with the toasts over it and a
 * main window for the dialogs: opened before each test and closed after it.
 */
class StreamRoomWindow
{
public:
    // False when the engine does not start.
    bool open(LoopbackContext &loopback, const QString &role)
    {
        ZegoKitTest::reset();
        if (!ZegoTestEngine::start())
            return false;
        context = enterOngoingClass(loopback, role);
        room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), role);
        mainWindow = std::make_unique<MainWindow>();
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        ToastTipManager::instance()->init(window.get());
        return true;
    }

    // A board in the window, set up once the engine is up.
    template<class Board>
    Board *addBoard()
    {
        auto *board = new Board(window.get());
        board->setup();
        board->streamContextInitialized();
        return board;
    }

    // The windows with the board go before the room and the engine; false
    // when the engine does not stop.
    bool close()
    {
        ToastTipManager::instance()->uninit();
        window.reset();
        mainWindow.reset();
        room.reset();
        const bool stopped = ZegoTestEngine::stop();
        ZegoKitTest::reset();
        return stopped;
    }

    ClientContext *context = nullptr;
    std::unique_ptr<LoopbackStreamRoom> room;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QWidget> window;
};
