#include "view/onlinetest/onlinetesttool.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "classtools/classtoolregistry.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportinteractioninfo.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/popup/webonlinetestpopup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcOnlineTest, "classdesk.onlinetest")

namespace {

// The tool case places the online test itself, and its commands come
// through the page channel, which the session's own table feeds.
const bool kOnlineTestKindRegistered
        = ClassToolRegistry::add({ToolName::onlineTest, {}, {}, [](QObject *parent) -> ClassTool * {
                                      return new OnlineTestTool(parent);
                                  }});

const int kTeacherStripHeight = 200;
const int kStudentStripWidth = 800;
const int kStudentStripHeight = 120;
const int kDelayedCloseMs = 2000;

int onlineStudentCount()
{
    const UserManager *users = UserManager::soleInstance;
    return users ? users->getOnlineStudents().size() : 0;
}

// A test page address from the channel is opened only over http or https;
// an empty one is no test page.
bool opensTestPage(const QString &url)
{
    if (url.isEmpty())
        return false;
    const QString scheme = QUrl(url).scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    qCWarning(lcOnlineTest) << "OnlineTestTool: test page is no web address, not opened";
    return false;
}

QString argsType(const QString &args)
{
    return QJsonDocument::fromJson(args.toUtf8()).object().value(QLatin1String("type")).toString();
}

bool isPageWindowMode(int mode)
{
    return mode == AppModeSmallClass || mode == AppMode1vsN;
}

} // namespace

// --- The teacher's test ---

void OnlineTestTool::openForTeacher(ClassToolHost &host)
{
    qCInfo(lcOnlineTest) << "OnlineTestTool::openForTeacher";
    const int mode = appcontext::appMode();
    if (mode == AppModeLargeClass)
        openStripForTeacher(host);
    else if (isPageWindowMode(mode))
        // The one-to-N tool case offers the test too: it opens the same
        // window, or the item would do nothing.
        openPageForTeacher(host);
    const QString classType = mode == AppModeSmallClass ? QStringLiteral("smallclass")
                                                        : QStringLiteral("largeclass");
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("78"),
                           QStringLiteral("OnlineTest_Click"),
                           {{QStringLiteral("classtype"), classType}},
                           QStringLiteral("OnlineTest_Click"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_OnlineTest_Click);
}

void OnlineTestTool::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(host)
    qCInfo(lcOnlineTest).noquote()
            << "OnlineTestTool: no dispatched message is the test's:" << type << command;
}

void OnlineTestTool::openStripForTeacher(ClassToolHost &host)
{
    const QString url = appcontext::parameter("onlinetestUrl");
    if (url.isEmpty())
        return;
    auto *popup = new WebOnlineTestPopup(host.pageChannel(), host.toolWindowParent());
    toolwindow::raiseOverSharedScreen(popup, host);
    QWidget *slides = host.toolArea(ClassToolArea::Slides);
    const QWidget *reference
            = slides && slides->isVisible() ? slides : host.toolArea(ClassToolArea::CoreVideo);
    popup->setFixedSize(reference->width(), kTeacherStripHeight);
    popup->move(host.toolArea(ClassToolArea::Board)
                        ->mapToGlobal(QPoint(reference->x(),
                                             reference->height() - kTeacherStripHeight - 1)));
    popup->openUrl(url);
    m_strip = popup;
    popup->run();
}

QString OnlineTestTool::teacherQuery() const
{
    const ClassEntry *entry = appcontext::currentClass();
    return QStringLiteral("%1?deviceName=pc&classType=%2&userRole=teacher&language=%3&cid=%4"
                          "&tid=%5&onlinecnt=%6")
            .arg(appcontext::parameter("onlinetestUrl"),
                 QString::number(entry ? entry->getClassMode() : 0),
                 encodeUrl(appcontext::language()),
                 encodeUrl(entry ? entry->getClassId() : QString()),
                 encodeUrl(entry ? entry->teacherId : QString()),
                 QString::number(onlineStudentCount()));
}

void OnlineTestTool::openPageForTeacher(ClassToolHost &host)
{
    Q_EMIT NotificationCenter::instance()->signal_onTrigStudentModelDlg();
    WebOnlineTestDialog *window = toolwindow::pageAlongBoardBottom(host, true, true);
    Q_EMIT NotificationCenter::instance()->signal_showPopWindow(window, true);
    if (appcontext::parameter("onlinetestUrl").isEmpty()) {
        window->deleteLater();
        return;
    }
    const QString url = teacherQuery() + QLatin1String("&from=new&source=1");
    window->openUrl(url);
    ReportInteractionInfo::reportInteractionInfo(2,
                                                 QStringLiteral("xz_interaction"),
                                                 QStringLiteral("open_page"),
                                                 QStringLiteral("0"),
                                                 url,
                                                 QStringLiteral("success"));
    // One page window: an earlier one (a test, a red packet) goes first.
    holdPageWindow(window);
    // Once the teacher's window has gone, students still showing the test
    // close it, unless the board closed it silently.
    QPointer<WebOnlineTest> channel = host.pageChannel();
    connect(window, &WebOnlineTestDialog::signal_closed, this, [channel, window] {
        if (channel && !window->isSilentClose())
            channel->forceCloseDialog(-1);
    });
    window->run();
}

void OnlineTestTool::startFromApp(ClassToolHost &host,
                                  const QString &testType,
                                  const QString &rightAnswer)
{
    if (m_startingFromApp)
        return;
    Q_EMIT NotificationCenter::instance()->signal_onTrigStudentModelDlg();
    m_startingFromApp = true;
    WebOnlineTestDialog *window = toolwindow::pageAlongBoardBottom(host, true, false);
    if (appcontext::parameter("onlinetestUrl").isEmpty()) {
        window->deleteLater();
    } else {
        // The question's type and answers come from the channel: encoded.
        const QString url = teacherQuery()
                            + QStringLiteral("&source=2&questionType=%1&rightAnswer=%2")
                                      .arg(encodeUrl(testType), encodeUrl(rightAnswer));
        qCInfo(lcOnlineTest).noquote() << "OnlineTestTool::startFromApp: finalUrl:" << url;
        window->openUrl(url);
        // The app's question replaces an open window without telling the room.
        closePageWindow(true);
        m_pageWindow = window;
        Q_EMIT NotificationCenter::instance()->signal_closeGroupManagerDiaglog();
        window->run();
    }
    m_startingFromApp = false;
}

void OnlineTestTool::closeFromApp()
{
    if (m_pageWindow)
        closePageWindow(true);
}

// --- The student's test ---

void OnlineTestTool::started(ClassToolHost &host,
                             int testId,
                             const QString &url,
                             const QString &args)
{
    const int mode = appcontext::appMode();
    if (isPageWindowMode(mode)) {
        // A test stopped or replaced before the page could open stays shut.
        // The board owns this tool, so it outlives the wait.
        ClassToolHost *board = &host;
        QPointer<WebOnlineTest> channel = host.pageChannel();
        QTimer::singleShot(1, this, [this, board, channel, testId, url, args] {
            if (channel && channel->currentTestId() == testId)
                openPageForStudent(*board, testId, url, args);
        });
    } else if (mode == AppModeLargeClass) {
        openStripForStudent(host, testId, url, args);
    }
}

void OnlineTestTool::openStripForStudent(ClassToolHost &host,
                                         int testId,
                                         const QString &url,
                                         const QString &args)
{
    qCInfo(lcOnlineTest).noquote().nospace()
            << "OnlineTestTool::started: testId=" << testId << ", url=" << url << ", args=" << args;
    closeStrip();
    m_currentTestId = -1;
    const QWidget *coreVideo = host.toolArea(ClassToolArea::CoreVideo);
    if (!coreVideo || !opensTestPage(url))
        return;
    auto *popup = new WebOnlineTestPopup(host.pageChannel(), host.toolArea(ClassToolArea::Board));
    popup->setFixedSize(kStudentStripWidth, kStudentStripHeight);
    const int x = int((coreVideo->width() * 0.75 - kStudentStripWidth) * 0.5);
    const int y = coreVideo->geometry().bottom() - kStudentStripHeight;
    popup->move(coreVideo->mapToGlobal(QPoint(x, y)));
    popup->openUrl(QStringLiteral("%1?questiontype=%2&clienttype=%3")
                           .arg(url, encodeUrl(argsType(args)), QStringLiteral("client")));
    m_currentTestId = testId;
    m_strip = popup;
    popup->run();
}

void OnlineTestTool::openPageForStudent(ClassToolHost &host,
                                        int testId,
                                        const QString &url,
                                        const QString &args)
{
    qCInfo(lcOnlineTest).noquote().nospace()
            << "OnlineTestTool::started: testId=" << testId << ", url=" << url << ", args=" << args;
    closePageWindow(false);
    m_currentTestId = -1;
    if (!opensTestPage(url))
        return;
    auto *window = new WebOnlineTestDialog(
            host.pageChannel(), host.toolArea(ClassToolArea::Board), true);
    recoverFromMinimized();
    toolwindow::placeAlongContentBottom(window, host);
    const User *self = appcontext::currentUser();
    const ClassEntry *entry = appcontext::currentClass();
    window->openUrl(QStringLiteral("%1?questiontype=%2&deviceName=pc&classType=%3&userRole=student"
                                   "&language=%4&uid=%5&un=%6&uavatar=%7&from=new")
                            .arg(url,
                                 encodeUrl(argsType(args)),
                                 QString::number(entry ? entry->getClassMode() : 0),
                                 encodeUrl(appcontext::language()),
                                 encodeUrl(self ? self->id : QString()),
                                 encodeUrl(self ? self->name : QString()),
                                 encodeUrl(self ? self->avatar : QString())));
    window->onStartTest(testId, args);
    m_currentTestId = testId;
    m_pageWindow = window;
    window->run();
}

void OnlineTestTool::stopped(int testId, const QString &args)
{
    const int mode = appcontext::appMode();
    if (isPageWindowMode(mode)) {
        stoppedInPage(testId, args);
    } else if (mode == AppModeLargeClass) {
        qCInfo(lcOnlineTest) << "OnlineTestTool::stopped LARGE CLASS:id:" << testId;
        closeStrip();
        m_currentTestId = -1;
    }
}

void OnlineTestTool::stoppedInPage(int testId, const QString &args)
{
    qCInfo(lcOnlineTest).noquote() << "OnlineTestTool::stopped SMALL CLASS:id:" << testId << args;
    if (args.isEmpty()
        || QJsonDocument::fromJson(args.toUtf8()).object().value(QLatin1String("reason")).toString()
                   != QLatin1String("stop_by_teacher"))
        return;
    if (m_pageWindow)
        m_pageWindow->onStopTest(testId, args);
    m_currentTestId = -1;
}

void OnlineTestTool::closeNow()
{
    if (!m_pageWindow)
        return;
    closePageWindow(false);
    m_currentTestId = -1;
}

void OnlineTestTool::closeAfterDelay(ClassToolHost &host)
{
    qCInfo(lcOnlineTest) << "OnlineTestTool::closeAfterDelay";
    if (!m_pageWindow)
        return;
    m_pageWindow->hide();
    // Only the window hidden now closes: a test opened meanwhile stays.
    const QPointer<WebOnlineTestDialog> hidden = m_pageWindow;
    QTimer::singleShot(host.scaledMs(kDelayedCloseMs), this, [this, hidden] {
        qCInfo(lcOnlineTest) << "OnlineTestTool::closeAfterDelay: the delay is over";
        if (!m_pageWindow || m_pageWindow != hidden)
            return;
        closeNow();
    });
}

void OnlineTestTool::stopShownTest()
{
    if (m_currentTestId == -1)
        return;
    stopped(m_currentTestId, QString());
    closeWindows();
    m_currentTestId = -1;
}

// --- The board's test windows ---

void OnlineTestTool::holdPageWindow(WebOnlineTestDialog *window)
{
    closePageWindow(false);
    m_pageWindow = window;
}

void OnlineTestTool::closePageWindow(bool fromPage)
{
    if (!m_pageWindow)
        return;
    if (fromPage)
        m_pageWindow->setSilentClose(true);
    m_pageWindow->closePopup();
    m_pageWindow = nullptr;
}

void OnlineTestTool::closeStrip()
{
    if (!m_strip)
        return;
    m_strip->closePopup();
    m_strip = nullptr;
}

void OnlineTestTool::closeWindows()
{
    closeStrip();
    closePageWindow(false);
}

WebOnlineTestDialog *OnlineTestTool::pageWindow() const
{
    return m_pageWindow;
}

WebOnlineTestPopup *OnlineTestTool::strip() const
{
    return m_strip;
}
