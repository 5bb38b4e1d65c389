#include "../../view/classboard/classboardfixture.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "uisupport.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/common-ui/cefwebuidialog.h"
#include "modules/large_group_class/large_group_class_student_class_board.h"
#include "modules/large_group_class/large_group_class_teacher_float_explore_frame.h"
#include "notificationcenter.h"
#include "view/common/toasttipmanager.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const char kPage[] = "<!DOCTYPE html><html><body><p>page</p></body></html>";
// A class id and a token with characters that mean something in a URL.
const QString kClassId = QStringLiteral("c 1&x=2");
const QString kToken = QStringLiteral("tok+en/=&#");

} // namespace

/*
 * The large-group pages the boards and the teacher's tool bar open: the
 * group ranking, the group manager and the hands-up area, each in a web
 * dialog of the real browser, served from the loopback.
 */
class tst_LargeGroupClassPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rankPageReachesTheServer();
    void rankPageLanguage_data();
    void rankPageLanguage();
    void teacherPages_data();
    void teacherPages();

private:
    QList<CefWebUIDialog *> dialogsOf(const QWidget *parent) const
    {
        return parent->findChildren<CefWebUIDialog *>(QString(), Qt::FindDirectChildrenOnly);
    }
    void dispose(CefWebUIDialog *dialog);
    void enterAs(const QString &role);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    HttpServer m_pages;
};

void tst_LargeGroupClassPages::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    QVERIFY(m_pages.listen());
    for (const char *path : {"/embedded/grouprank",
                             "/en/embedded/grouprank",
                             "/embedded/group",
                             "/embedded/handupArea"})
        m_pages.route(QLatin1String(path), 200, kPage, "text/html");
}

void tst_LargeGroupClassPages::enterAs(const QString &role)
{
    m_context = enterOngoingClass(m_loopback, role);
    m_context->appMode = AppModeSmallClass;
    m_context->smallClassMode = QStringLiteral("largeGroupClass");
    m_context->currentClass->id = kClassId;
    m_context->currentUser->token = kToken;
    m_context->setParameter(QStringLiteral("startPageUrl"),
                            m_pages.url(QStringLiteral("/")).toString());
}

void tst_LargeGroupClassPages::init()
{
    m_pages.clearRequests();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 800);
    ToastTipManager::instance()->init(m_window.get());
}

void tst_LargeGroupClassPages::cleanup()
{
    for (CefWebUIDialog *dialog : m_window->findChildren<CefWebUIDialog *>())
        dispose(dialog);
    ToastTipManager::instance()->uninit();
    m_window.reset();
}

void tst_LargeGroupClassPages::dispose(CefWebUIDialog *dialog)
{
    QPointer<CefWebUIDialog> gone(dialog);
    dialog->closeDialog();
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), kBrowserWaitMs);
}

void tst_LargeGroupClassPages::rankPageReachesTheServer()
{
    enterAs(QStringLiteral("student"));
    auto *board = new LargeGroupClassStudentClassBoard(m_window.get());
    board->setup();
    board->resize(1280, 760);
    QPushButton *rank = board->rankButton();
    QVERIFY(rank);
    QCOMPARE(rank->objectName(), QStringLiteral("student_rank_button"));
    QCOMPARE(rank->parentWidget(), board->getContentFrame());
    QCOMPARE(rank->size(), QSize(50, 50));
    LogCapture logs;

    rank->click();
    const QList<CefWebUIDialog *> dialogs = dialogsOf(board);
    QCOMPARE(dialogs.size(), 1);
    CefWebUIDialog *dialog = dialogs.constFirst();
    QCOMPARE(dialog->hostKey(), QStringLiteral("groupUrl"));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    const QSize content = board->getContentFrame()->size();
    QCOMPARE(dialog->geometry(), QRect(content.width() - 520, content.height() - 550, 420, 590));

    // The page gets the class id and the token as they are, for all the
    // characters they hold.
    QTRY_VERIFY_WITH_TIMEOUT(!m_pages.requests(QStringLiteral("/embedded/grouprank")).isEmpty(),
                             kBrowserWaitMs);
    const HttpServer::Request request
            = m_pages.requests(QStringLiteral("/embedded/grouprank")).constFirst();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("deviceName")), QStringLiteral("pc"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("lessonId"), QUrl::FullyDecoded),
             kClassId);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), kToken);
    QVERIFY(!logs.contains(kToken));
    QVERIFY(!logs.contains(QString::fromLatin1(QUrl::toPercentEncoding(kToken))));

    // Each click opens a dialog of its own.
    rank->click();
    QCOMPARE(dialogsOf(board).size(), 2);
}

void tst_LargeGroupClassPages::rankPageLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");

    QTest::newRow("en") << "en"
                        << "en/embedded/grouprank";
    QTest::newRow("EN") << "EN"
                        << "embedded/grouprank";
    QTest::newRow("ch") << "ch"
                        << "embedded/grouprank";
}

void tst_LargeGroupClassPages::rankPageLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, path);
    enterAs(QStringLiteral("student"));
    m_context->localData.insert(QStringLiteral("language"), language);
    auto *board = new LargeGroupClassStudentClassBoard(m_window.get());
    board->setup();
    // Masked (a class over), the rank button stays above the mask.
    board->maskContentFrame(QStringLiteral("classOver"));
    QCOMPARE(board->getContentFrame()->children().constLast(), board->rankButton());
    board->handsUpManagerDialog();
    const QString expected = m_pages.url(QStringLiteral("/")).toString() + path
                             + "?deviceName=pc&lessonId=c%201%26x%3D2&token=tok%2Ben%2F%3D%26%23";
    QCOMPARE(dialogsOf(board).constFirst()->url(), expected);
}

void tst_LargeGroupClassPages::teacherPages_data()
{
    QTest::addColumn<bool>("groupManager");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("group manager")
            << true << "embedded/group?lessonId=c%201%26x%3D2&token=tok%2Ben%2F%3D%26%23"
            << QRect(777, 203, 600, 590);
    QTest::newRow("hands-up area")
            << false << "embedded/handupArea?lessonId=c%201%26x%3D2" << QRect(956, 203, 420, 590);
}

void tst_LargeGroupClassPages::teacherPages()
{
    QFETCH(bool, groupManager);
    QFETCH(QString, url);
    QFETCH(QRect, geometry);
    enterAs(QStringLiteral("teacher"));
    auto *bar = new LargeGroupClassTeacherFloatExploreFrame(m_window.get());
    bar->setup();
    // The join sequence has restored the class's documents.
    Q_EMIT NotificationCenter::instance()->signal_enable_user_operate(true);

    if (groupManager)
        bar->findChild<QToolButton *>(QStringLiteral("groupManagerButton"))->click();
    else
        bar->onHandsUpManager();
    const QList<CefWebUIDialog *> dialogs = dialogsOf(bar);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.constFirst()->url(), m_pages.url(QStringLiteral("/")).toString() + url);
    QCOMPARE(dialogs.constFirst()->geometry(), geometry);
    QCOMPARE(dialogs.constFirst()->hostKey(), QStringLiteral("groupUrl"));
}

QTEST_MAIN(tst_LargeGroupClassPages)
#include "tst_largegroupclasspages.moc"
