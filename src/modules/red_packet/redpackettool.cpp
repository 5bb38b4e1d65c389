#include "modules/red_packet/redpackettool.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "classtools/classtoolregistry.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "modules/red_packet/redpacketdialog.h"
#include "modules/red_packet/redpacketgamestate.h"
#include "notificationcenter.h"
#include "report/modules/reportinteractioninfo.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRedPacketTool, "classdesk.modules.redpacket.tool")

namespace {

// The tool case places the red packet itself, and its commands come through
// the page channel, which the session's own table feeds.
const bool kRedPacketKindRegistered
        = ClassToolRegistry::add({ToolName::redPacket, {}, {}, [](QObject *parent) -> ClassTool * {
                                      return new RedPacketTool(parent);
                                  }});

// A page that failed this often is given up and made anew.
const int kGivenUpLoads = 4;

int onlineStudentCount()
{
    const UserManager *users = UserManager::soleInstance;
    return users ? users->getOnlineStudents().size() : 0;
}

void reportRedPacket(int mode,
                     const char *step,
                     const QString &interactionId,
                     const QString &data,
                     const QString &error = QStringLiteral("success"))
{
    ReportInteractionInfo::reportInteractionInfo(mode,
                                                 QStringLiteral("redpk_interaction"),
                                                 QLatin1String(step),
                                                 interactionId,
                                                 data,
                                                 error);
}

QJsonObject stopInteractionCommand()
{
    return {{QStringLiteral("cmd"), QStringLiteral("stopInteraction")},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("interactionName"), QStringLiteral("redPacket")}}}};
}

QString interactionPageUrl(int redType)
{
    return QStringLiteral("%1/view/redPacket.html?studentNum=%2&from=%3&packetType=1")
            .arg(appcontext::parameter("interactionHtmlUrl"),
                 QString::number(onlineStudentCount()),
                 QString::number(redType));
}

QJsonObject commandObject(const QString &command)
{
    return QJsonDocument::fromJson(command.toUtf8()).object();
}

} // namespace

// --- The game ---

void RedPacketTool::openForTeacher(ClassToolHost &host)
{
    RedPacketDialog *window = game(host.toolWindowParent());
    toolwindow::raiseOverSharedScreen(window, host);
    window->teacherStart();
}

RedPacketDialog *RedPacketTool::game(QWidget *parent)
{
    if (!m_game)
        m_game = new RedPacketDialog(parent);
    return m_game;
}

RedPacketDialog *RedPacketTool::gameOrWarn() const
{
    if (!m_game)
        qCWarning(lcRedPacketTool) << "no red-packet game window: the game's message is dropped";
    return m_game;
}

RedPacketDialog *RedPacketTool::shownGame() const
{
    return m_game && m_game->isVisible() ? m_game.data() : nullptr;
}

void RedPacketTool::startGame(const QString &args)
{
    if (RedPacketDialog *window = gameOrWarn())
        window->handleStartMsg(args);
}

void RedPacketTool::awardGame(const QString &args)
{
    if (RedPacketDialog *window = gameOrWarn())
        window->handleAwardMsg(args);
}

void RedPacketTool::stopGame(bool notifyPage)
{
    if (RedPacketDialog *window = gameOrWarn())
        window->stop(notifyPage);
}

void RedPacketTool::startGameForStudent(ClassToolHost &host, const QString &message)
{
    ExercisesManager::instance()->closeView();
    RedPacketDialog *window = game(studentWindowParent(host));
    window->handleStartMsg(message);
    fitGameToCourseArea(host);
    window->studentStart();
}

void RedPacketTool::fitGameToCourseArea(ClassToolHost &host)
{
    const QWidget *area = host.toolArea(ClassToolArea::Course);
    if (m_game && area)
        m_game->setGeometry(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
}

void RedPacketTool::restoreGame(ClassToolHost &host)
{
    if (RedPacketGameState::savedGameRunning())
        game(host.toolWindowParent())->restoreLastInteractive();
}

QWidget *RedPacketTool::studentWindowParent(ClassToolHost &host) const
{
    QWidget *coreVideo = host.toolArea(ClassToolArea::CoreVideo);
    if (host.raisesToolWindows() && coreVideo)
        return coreVideo;
    QWidget *layer = roomaccess::transparentLayer();
    return layer ? layer : host.toolArea(ClassToolArea::Board);
}

// --- The teacher's interaction page ---

void RedPacketTool::openInteractionPage(ClassToolHost &host, int redType)
{
    if (!appcontext::exists() || !UserManager::soleInstance)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_onTrigStudentModelDlg();
    qCInfo(lcRedPacketTool) << "RedPacketTool::openInteractionPage: redType:" << redType;
    WebOnlineTestDialog *window = toolwindow::pageAlongBoardBottom(host, false, true);
    const QString url = interactionPageUrl(redType);
    qCInfo(lcRedPacketTool).noquote() << " strUrl: " << url;
    host.holdPageWindow(window);
    Q_EMIT hub->signal_closeGroupManagerDiaglog();
    window->openUrl(url);
    window->run();
    if (redType == 1)
        reportRedPacket(2, "open_page", QStringLiteral("0"), url);
}

void RedPacketTool::receiveOnTeacher(ClassToolHost &host, const QString &command)
{
    const QJsonObject object = commandObject(command);
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    const QJsonObject args = object.value(QLatin1String("args")).toObject();
    const int interactionId = args.value(QLatin1String("interactionId")).toInt();
    const int mode = interactionId > 0 ? 1 : 2;
    const QString id = QString::number(interactionId);
    WebOnlineTest *channel = host.pageChannel();
    if (cmd == QLatin1String("startRP")) {
        openInteractionPage(host, 2);
        reportRedPacket(mode, "open_page", id, command);
    } else if (cmd == QLatin1String("closeRP")) {
        if (channel) {
            qCInfo(lcRedPacketTool).noquote()
                    << " getStopCallback: " << channel->getRpStopCallback();
            channel->onReceivedRedReport(channel->getRpStopCallback(), QString());
        }
        reportRedPacket(mode, "recv_close", id, command);
    } else if (cmd == QLatin1String("reportRP")) {
        // Written by the JSON writer: the name comes from a student's client.
        const QJsonObject report{
                {QStringLiteral("userName"), args.value(QLatin1String("userName")).toString()},
                {QStringLiteral("score"),
                 QString::number(args.value(QLatin1String("score")).toInt())}};
        if (channel)
            channel->onReceivedRedReport(
                    channel->getRedPacketCallback(),
                    QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
        reportRedPacket(mode, "recv_report", id, command);
    }
}

// --- The student's interaction page ---

void RedPacketTool::setUpInteractionPage(ClassToolHost &host)
{
    // A window held before is only dropped: its owner closed it already.
    auto *window = new WebOnlineTestDialog(host.pageChannel(), studentWindowParent(host), false);
    m_interactionPage = window;
    const QString url
            = appcontext::parameter("interactionHtmlUrl") + QLatin1String("/view/interaction.html");
    window->openUrl(url);
    toolwindow::placeAlongContentBottom(window, host);
    window->hide();
    qCInfo(lcRedPacketTool).noquote() << "interaction Url: " << url;
}

void RedPacketTool::fitInteractionPage(ClassToolHost &host)
{
    const QWidget *slides = host.toolArea(ClassToolArea::Slides);
    if (!m_interactionPage || !slides)
        return;
    m_interactionPage->setFixedSize(slides->size());
    m_interactionPage->move(slides->mapToGlobal(QPoint(0, 0)));
}

void RedPacketTool::hideInteractionPage()
{
    if (m_interactionPage)
        m_interactionPage->hide();
}

void RedPacketTool::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(type)
    if (!m_interactionPage || !appcontext::currentUser())
        return;
    qCInfo(lcRedPacketTool).noquote().nospace()
            << "RedPacketTool::receive: msg:[" << command << "] checkPageStatus:["
            << (m_interactionPage->isLoadOk() ? "true" : "false");
    const QJsonObject object = commandObject(command);
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    const QJsonObject args = object.value(QLatin1String("args")).toObject();
    m_interactionId = args.value(QLatin1String("interactionId")).toInt();
    m_interactionMode = args.value(QLatin1String("mode")).toInt();
    if (cmd == QLatin1String("startRP"))
        startInteraction(host, args, command);
    else if (cmd == QLatin1String("closeRP"))
        closeInteraction(host, command);
}

void RedPacketTool::startInteraction(ClassToolHost &host,
                                     const QJsonObject &args,
                                     const QString &command)
{
    const QString type = args.value(QLatin1String("type")).toString();
    if (type != QLatin1String("avg") && type != QLatin1String("random"))
        return;
    const User *self = appcontext::currentUser();
    const int mode = m_interactionId > 0 ? 1 : 2;
    const QString toast = args.value(QLatin1String("toast")).toString();
    for (const QJsonValue &value : args.value(QLatin1String("studentDiamondList")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QLatin1String("studentId")).toString() != self->id
            || !m_interactionPage->isLoadOk())
            continue;
        const QJsonObject data{
                {QStringLiteral("interactionName"), QStringLiteral("redPacket")},
                {QStringLiteral("interactionId"), m_interactionId},
                {QStringLiteral("specialTitle"), toast},
                {QStringLiteral("studentName"), self->name},
                {QStringLiteral("studentAvatarUrl"), self->avatar},
                {QStringLiteral("diamondNum"), entry.value(QLatin1String("diamond")).toInt(1)},
                {QStringLiteral("type"), type},
                {QStringLiteral("mode"), mode}};
        sendPageCommand(stopInteractionCommand());
        sendPageCommand({{QStringLiteral("cmd"), QStringLiteral("startInteraction")},
                         {QStringLiteral("data"), data}});
        fitInteractionPage(host);
        m_interactionPage->raise();
        m_interactionPage->show();
        reportRedPacket(mode, "recv_start", QString::number(m_interactionId), command);
    }
}

void RedPacketTool::closeInteraction(ClassToolHost &host, const QString &command)
{
    const bool pageLoaded = m_interactionPage->isLoadOk();
    if (pageLoaded)
        sendPageCommand(stopInteractionCommand());
    m_interactionPage->hide();
    // A page still loading only stays hidden; a loaded or given-up one is
    // made anew for the next packet.
    if (!pageLoaded && m_interactionPage->loadFailCount() < kGivenUpLoads)
        return;
    renewInteractionPage(host);
    reportRedPacket(
            m_interactionId > 0 ? 1 : 2, "recv_close", QString::number(m_interactionId), command);
}

void RedPacketTool::interactionPageReady()
{
    qCInfo(lcRedPacketTool) << "RedPacketTool::interactionPageReady";
    reportRedPacket(m_interactionMode, "web_ready", QStringLiteral("0"), QString());
}

void RedPacketTool::stopInteraction(ClassToolHost &host)
{
    if (!m_interactionPage)
        return;
    sendPageCommand(stopInteractionCommand());
    renewInteractionPage(host);
    reportRedPacket(m_interactionMode,
                    "recv_close",
                    QString::number(m_interactionId),
                    QString(),
                    QStringLiteral("auto close"));
}

void RedPacketTool::renewInteractionPage(ClassToolHost &host)
{
    m_interactionPage->closePopup();
    m_interactionPage = nullptr;
    setUpInteractionPage(host);
    fitInteractionPage(host);
}

WebOnlineTestDialog *RedPacketTool::interactionPage() const
{
    return m_interactionPage;
}

void RedPacketTool::sendPageCommand(const QJsonObject &command)
{
    if (CefWebOnlineTestAdapter *page
        = m_interactionPage ? m_interactionPage->webAdapter() : nullptr)
        page->setRedPacketParam(
                QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
}
