#include "boardprobe.h"
#include "classboardfixture.h"

#include "adapter/docadapter/slideadapter.h"
#include "businessreplies.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString kSignIn = QStringLiteral("/roll/stusign");
const QString kSignOff = QStringLiteral("/roll/stusignoff");

using ToolsStudentBoard = StudentBoardProbe<>;

// The sign-in command the teacher's sign-in page sends.
QString signInCommand(const QString &cmd, const QString &id, int duration)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"cmd", cmd},
                                                       {"id", id},
                                                       {"teacherId", "someone-else"},
                                                       {"duration", duration}})
                                     .toJson(QJsonDocument::Compact));
}

} // namespace

/*
 * The student's sign-in, against a business server on the loopback, and the
 * chat, save-blackboard and gather parts of the student board. The sign-in
 * messages reach the board through the in-class session's signals, as the
 * channel delivers them; the teacher of the class is "t1".
 */
class tst_StudentClassBoardTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void answeredSignIn_data();
    void answeredSignIn();
    void unansweredSignInSignsOff();
    void signOutClosesTheDialog();
    void newerSignInReplacesTheDialog();
    void ignoredSignIns_data();
    void ignoredSignIns();
    void unreadBadge_data();
    void unreadBadge();
    void chatButtonOpensTheChat();
    void saveButtonNeedsADocument();
    void gatherDimsTheRefreshFrame();

private:
    void sendSignIn(const QString &command, const QString &sender = QStringLiteral("t1"));
    // Runs the events posted so far, the board's deferred steps among them.
    void runPostedEvents();
    void answerSignIns(int status);

    LoopbackContext m_loopback;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<MainWindow> m_mainWindow;
    ToolsStudentBoard *m_board = nullptr;
};

void tst_StudentClassBoardTools::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    m_session->open = true;
    m_session->sendAllowed = true;
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
}

void tst_StudentClassBoardTools::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_StudentClassBoardTools::init()
{
    ClientContext *context = enterOngoingClass(m_loopback, QStringLiteral("student"));
    context->appId = QStringLiteral("A7");
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 700);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_board = new ToolsStudentBoard(m_mainWindow.get());
    m_board->setup();
    m_board->resize(1024, 700);
    m_board->m_teacherId = QStringLiteral("t1");
    // The countdown ticks every 10 ms instead of every second.
    m_board->setTimeScale(0.01);
    m_mainWindow->show();
    answerSignIns(1);
}

void tst_StudentClassBoardTools::cleanup()
{
    DialogBase::setModalHook({});
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    m_board = nullptr;
    ClientContext::clientContext = nullptr;
}

void tst_StudentClassBoardTools::sendSignIn(const QString &command, const QString &sender)
{
    Q_EMIT m_session->signal_largeClassSignIn(command, QStringLiteral("1.0"), sender);
}

void tst_StudentClassBoardTools::runPostedEvents()
{
    bool reached = false;
    QTimer::singleShot(0, m_board, [&reached] { reached = true; });
    QTRY_VERIFY(reached);
}

void tst_StudentClassBoardTools::answerSignIns(int status)
{
    const QByteArray body = status == 1 ? BusinessReplies::ok({}) : BusinessReplies::failed();
    for (const QString &path : {kSignIn, kSignOff})
        m_loopback.server().route(path, [body](const HttpServer::Request &) {
            return BusinessReplies::response(body);
        });
}

void tst_StudentClassBoardTools::answeredSignIn_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("boardTeacher");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("institution");
    QTest::addColumn<QString>("toastKey");
    QTest::newRow("taken") << "A7"
                           << "t1" << 1 << "A7"
                           << "largeclassStudentSignInSuccess";
    QTest::newRow("no application id") << ""
                                       << "t1" << 1 << "0"
                                       << "largeclassStudentSignInSuccess";
    QTest::newRow("refused") << "A7"
                             << "t1" << 0 << "A7"
                             << "largeclassStudentAnswerError";
    QTest::newRow("no teacher present") << "A7"
                                        << "" << 1 << "A7"
                                        << "largeclassStudentSignInSuccess";
}

void tst_StudentClassBoardTools::answeredSignIn()
{
    QFETCH(QString, appId);
    QFETCH(QString, boardTeacher);
    QFETCH(int, status);
    QFETCH(QString, institution);
    QFETCH(QString, toastKey);
    ClientContext::clientContext->appId = appId;
    m_board->m_teacherId = boardTeacher;
    answerSignIns(status);
    QString okText;
    DialogAnswerer answerer([&okText](QDialog *dialog) {
        okText = dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->text();
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });

    sendSignIn(signInCommand(QStringLiteral("start"), QStringLiteral("key-1"), 10));
    QTRY_COMPARE(m_loopback.server().requests(kSignIn).size(), 1);

    // The text shows the time left before the dialog does: one second less.
    const UISettings *texts = UISettings::soleInstance();
    QCOMPARE(answerer.texts(), QStringList{texts->getString("largeclassStudentSignInDlg").arg(9)});
    QCOMPARE(answerer.lastVisibleButtons(), QStringList{"okButton"});
    QCOMPARE(okText, texts->getString("largeclassStudentSignInDlgBtnOK"));
    const HttpServer::Request request = m_loopback.server().requests(kSignIn).constFirst();
    QCOMPARE(BusinessReplies::field(request, "user_id"), QStringLiteral("me"));
    // The board's teacher, whatever the message says.
    QCOMPARE(BusinessReplies::field(request, "teacher_id"), boardTeacher);
    QCOMPARE(BusinessReplies::field(request, "lesson_id"), QStringLiteral("c1"));
    QCOMPARE(BusinessReplies::field(request, "institution_id"), institution);
    QCOMPARE(BusinessReplies::field(request, "key"), QStringLiteral("key-1"));
    QCOMPARE(BusinessReplies::field(request, "third_token"), QStringLiteral("tok"));
    QTRY_COMPARE(shownToastTexts(), QStringList{texts->getString(toastKey)});
    QVERIFY(m_loopback.server().requests(kSignOff).isEmpty());
    QCOMPARE(m_board->signInDialog(), nullptr);
}

void tst_StudentClassBoardTools::unansweredSignInSignsOff()
{
    DialogAnswerer answerer([](QDialog *) {});

    sendSignIn(signInCommand(QStringLiteral("start"), QStringLiteral("key-2"), 3));

    // The countdown runs out and closes the dialog: the server hears that
    // the student did not answer, and the student is told nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_loopback.server().requests(kSignOff).size(), 1, 30000);
    QCOMPARE(BusinessReplies::field(m_loopback.server().requests(kSignOff).constFirst(), "key"),
             QStringLiteral("key-2"));
    QCOMPARE(answerer.texts(),
             QStringList{
                     UISettings::soleInstance()->getString("largeclassStudentSignInDlg").arg(2)});
    QTRY_COMPARE(m_board->signInDialog(), nullptr);
    QVERIFY(m_loopback.server().requests(kSignIn).isEmpty());
    QCOMPARE(shownToastTexts(), QStringList());
}

void tst_StudentClassBoardTools::signOutClosesTheDialog()
{
    LoopbackImSession *session = m_session.get();
    DialogAnswerer answerer([session](QDialog *) {
        Q_EMIT session->signal_largeClassSignOut(
                QStringLiteral(R"({"cmd":"finish"})"), QStringLiteral("1.0"), QStringLiteral("t1"));
    });

    sendSignIn(signInCommand(QStringLiteral("start"), QStringLiteral("key-3"), 60));
    QTRY_COMPARE(answerer.count(), 1);
    runPostedEvents();

    QCOMPARE(m_board->signInDialog(), nullptr);
    QVERIFY(m_loopback.server().requests(kSignIn).isEmpty());
    QVERIFY(m_loopback.server().requests(kSignOff).isEmpty());
    QCOMPARE(shownToastTexts(), QStringList());
}

void tst_StudentClassBoardTools::newerSignInReplacesTheDialog()
{
    int runs = 0;
    DialogAnswerer answerer([this, &runs](QDialog *dialog) {
        // The first dialog is still open when the next sign-in comes.
        if (++runs == 1)
            sendSignIn(signInCommand(QStringLiteral("start"), QStringLiteral("key-new"), 60));
        else
            DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });

    sendSignIn(signInCommand(QStringLiteral("start"), QStringLiteral("key-old"), 60));
    QTRY_COMPARE(m_loopback.server().requests(kSignIn).size(), 1);
    runPostedEvents();

    QCOMPARE(answerer.count(), 2);
    QCOMPARE(BusinessReplies::field(m_loopback.server().requests(kSignIn).constFirst(), "key"),
             QStringLiteral("key-new"));
    QCOMPARE(m_loopback.server().requests(kSignIn).size(), 1);
    QVERIFY(m_loopback.server().requests(kSignOff).isEmpty());
}

void tst_StudentClassBoardTools::ignoredSignIns_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sender");
    QTest::newRow("not a start") << "student" << signInCommand("finish", "k", 10) << "t1";
    QTest::newRow("not JSON") << "student"
                              << "{cmd:start"
                              << "t1";
    QTest::newRow("no command") << "student"
                                << R"({"id":"k","duration":10})"
                                << "t1";
    QTest::newRow("from another student") << "student" << signInCommand("start", "k", 10) << "s9";
    QTest::newRow("own user is a teacher") << "teacher" << signInCommand("start", "k", 10) << "t1";
    QTest::newRow("own user is an assistant")
            << "assistant" << signInCommand("start", "k", 10) << "t1";
}

void tst_StudentClassBoardTools::ignoredSignIns()
{
    QFETCH(QString, role);
    QFETCH(QString, command);
    QFETCH(QString, sender);
    ClientContext *context = ClientContext::clientContext;
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1","token":"tok"})").arg(role));
    DialogAnswerer answerer;

    sendSignIn(command, sender);
    runPostedEvents();

    QCOMPARE(answerer.count(), 0);
    QCOMPARE(m_board->signInDialog(), nullptr);
    QVERIFY(m_loopback.server().requests(kSignIn).isEmpty());
    QVERIFY(m_loopback.server().requests(kSignOff).isEmpty());
}

void tst_StudentClassBoardTools::unreadBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("negative") << -4 << QString();
    QTest::newRow("one") << 1 << "1";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "99+";
    QTest::newRow("250") << 250 << "99+";
}

void tst_StudentClassBoardTools::unreadBadge()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QLabel *badge = m_board->m_unreadChatMsgLabel;
    QVERIFY(badge);
    // From a shown badge, so that hiding it shows.
    Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(7);
    QVERIFY(!badge->isHidden());

    Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(count);

    QCOMPARE(badge->text(), text);
    QCOMPARE(!badge->isHidden(), !text.isEmpty());
}

void tst_StudentClassBoardTools::chatButtonOpensTheChat()
{
    QSignalSpy asked(NotificationCenter::instance(), &NotificationCenter::signal_ChatBtnClicked);
    QVERIFY(m_board->m_studentChatButton);

    m_board->m_studentChatButton->click();

    QCOMPARE(asked.count(), 1);
}

void tst_StudentClassBoardTools::saveButtonNeedsADocument()
{
    ReportRecorder reports;
    const QString notVisible = UISettings::soleInstance()->getString("coursewareNotVisible");

    // Nothing on show: told so, and nothing reported.
    m_board->slot_studentSaveBlackboardBtnPressed();
    QCOMPARE(shownToastTexts(), QStringList{notVisible});
    QVERIFY(reports.arguments("ReportUserOptWithParas").isEmpty());
    ToastTipManager::instance()->closeAllToasts();

    // A document on show: the save asks for a file and is reported, also
    // when the student cancels.
    int asked = 0;
    m_board->setSaveLocationChooser(
            [&asked](QWidget *, ClassBoard::SaveTarget, const QString &, const QString &) {
                ++asked;
                return QString();
            });
    m_board->m_whiteBoardPanel->show();
    SlideAdapter document;
    m_board->m_currentDocAdapter = &document;
    m_board->slot_studentSaveBlackboardBtnPressed();
    QCOMPARE(asked, 1);
    QCOMPARE(shownToastTexts(), QStringList());
    const QList<QVariantList> operations = reports.arguments("ReportUserOptWithParas");
    QCOMPARE(operations.size(), 1);
    QCOMPARE(operations.constFirst().mid(0, 3),
             (QVariantList{"common", "81", "Save_single_board"}));

    // The tool bar's save entry saves the same way, unreported.
    Q_EMIT NotificationCenter::instance()->signal_saveSingleBlackBoard();
    QCOMPARE(asked, 2);
    QCOMPARE(reports.arguments("ReportUserOptWithParas").size(), 1);
    m_board->m_currentDocAdapter = nullptr;
    Q_EMIT NotificationCenter::instance()->signal_saveSingleBlackBoard();
    QCOMPARE(shownToastTexts(), QStringList{notVisible});
    QCOMPARE(reports.arguments("ReportUserOptWithParas").size(), 1);
}

void tst_StudentClassBoardTools::gatherDimsTheRefreshFrame()
{
    FrameBase *refresh = m_board->m_refreshFrame;
    QVERIFY(refresh);
    LogCapture log;

    refresh->hide();
    m_board->tempHideContentOnGatherOpen();
    QVERIFY(!log.contains("temphide:hide slideRefreshFrame"));
    QVERIFY(!refresh->graphicsEffect());
    refresh->show();
    m_board->tempHideContentOnGatherOpen();
    QCOMPARE(log.count("temphide:hide slideRefreshFrame"), 1);
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(refresh->graphicsEffect());
    QVERIFY(refresh->isWindow() ? refresh->windowOpacity() < 0.02
                                : effect && effect->opacity() < 0.02);

    // Restored also while hidden.
    refresh->hide();
    m_board->recoverDisplayContentOnGatherStop();
    QCOMPARE(log.count("temphide:recoverDisplay slideRefreshFrame"), 1);
    QVERIFY(!refresh->graphicsEffect());
    QCOMPARE(refresh->windowOpacity(), 1.0);
}

QTEST_MAIN(tst_StudentClassBoardTools)
#include "tst_studentclassboardtools.moc"
