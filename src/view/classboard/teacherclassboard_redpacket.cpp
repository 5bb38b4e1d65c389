// The teacher's web class tools: the red-packet game, the red-packet
// interaction page and the online test.

#include "view/classboard/teacherclassboard.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/red_packet/redpacketdialog.h"
#include "modules/red_packet/redpacketgamestate.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportinteractioninfo.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "view/classboard/classboard_p.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/popup/webonlinetestpopup.h"
#include "view/previewframe/corevideoframe.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const int kRedpacketLargeClassStripHeight = 200;

int onlineStudentCount()
{
    const UserManager *users = UserManager::soleInstance;
    return users ? users->getOnlineStudents().size() : 0;
}

void reportInteraction(int mode,
                       const char *operation,
                       const char *step,
                       const QString &interactionId,
                       const QString &data)
{
    ReportInteractionInfo::reportInteractionInfo(mode,
                                                 QLatin1String(operation),
                                                 QLatin1String(step),
                                                 interactionId,
                                                 data,
                                                 QStringLiteral("success"));
}

void raiseOverSharedScreen(QWidget *window, bool sharing)
{
    if (sharing)
        machelper::setMacWindowLevel(window, machelper::PopUpMenuLevel);
}

} // namespace

// --- The red-packet game ---

void TeacherClassBoard::slot_redPacketClicked()
{
    if (!m_ovRedPacketDialog)
        m_ovRedPacketDialog = new RedPacketDialog(getToolParentWidget());
    raiseOverSharedScreen(m_ovRedPacketDialog, m_isScreenSharing);
    m_ovRedPacketDialog->teacherStart();
}

void TeacherClassBoard::slot_redPacketStart(const QString &message)
{
    if (RedPacketDialog *game = redPacketDialogOrWarn())
        game->handleStartMsg(message);
}

void TeacherClassBoard::slot_redPacketAward(const QString &message)
{
    if (RedPacketDialog *game = redPacketDialogOrWarn())
        game->handleAwardMsg(message);
}

void TeacherClassBoard::slot_redPacketStop(const QString &message)
{
    Q_UNUSED(message)
    if (RedPacketDialog *game = redPacketDialogOrWarn())
        game->stop(false);
}

bool TeacherClassBoard::RedPacketRestoreLastInteractive()
{
    return RedPacketGameState::savedGameRunning();
}

void TeacherClassBoard::restoreRedPacketGame()
{
    if (!RedPacketRestoreLastInteractive())
        return;
    if (!m_ovRedPacketDialog)
        m_ovRedPacketDialog = new RedPacketDialog(getToolParentWidget());
    m_ovRedPacketDialog->restoreLastInteractive();
}

// --- The red-packet interaction ---

QString TeacherClassBoard::redPacketPageUrl(int redType) const
{
    return QStringLiteral("%1/view/redPacket.html?studentNum=%2&from=%3&packetType=1")
            .arg(appcontext::parameter("interactionHtmlUrl"),
                 QString::number(onlineStudentCount()),
                 QString::number(redType));
}

WebOnlineTestDialog *TeacherClassBoard::createPageWindow(bool translucent, bool raiseOverShare)
{
    auto *window = new WebOnlineTestDialog(m_webOnlineTest, getToolParentWidget(), translucent);
    if (raiseOverShare)
        raiseOverSharedScreen(window, m_isScreenSharing);
    // The page gives the window its size once it has loaded.
    const int width = m_contentFrame ? m_contentFrame->width() : this->width();
    window->setFixedSize(width, 1);
    window->move(mapToGlobal(QPoint(0, height() - 2)));
    return window;
}

void TeacherClassBoard::OpenNormalRedPacket(int redType)
{
    if (!ClientContext::clientContext || !UserManager::soleInstance)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_onTrigStudentModelDlg();
    qCInfo(lcClassBoard).noquote().nospace() << " FUN:"
                                             << "OpenNormalRedPacket"
                                             << " LINE:" << __LINE__ << " redType:" << redType;
    WebOnlineTestDialog *window = createPageWindow(false, true);
    const QString url = redPacketPageUrl(redType);
    qCInfo(lcClassBoard).noquote() << " strUrl: " << url;
    closeOnlineTestDialog(false);
    m_onlineTestDialog = window;
    Q_EMIT hub->signal_closeGroupManagerDiaglog();
    window->openUrl(url);
    window->run();
    if (redType == 1)
        reportInteraction(2, "redpk_interaction", "open_page", QStringLiteral("0"), url);
}

void TeacherClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << " FUN:"
            << "onReceivedRedPacketCmd"
            << " LINE:" << __LINE__ << " msg:[" << command << "] version=" << version;
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    const QJsonObject args = object.value(QLatin1String("args")).toObject();
    const int interactionId = args.value(QLatin1String("interactionId")).toInt();
    const int mode = interactionId > 0 ? 1 : 2;
    const QString id = QString::number(interactionId);
    if (cmd == QLatin1String("startRP")) {
        OpenNormalRedPacket(2);
        reportInteraction(mode, "redpk_interaction", "open_page", id, command);
    } else if (cmd == QLatin1String("closeRP")) {
        if (m_webOnlineTest) {
            qCInfo(lcClassBoard).noquote()
                    << " getStopCallback: " << m_webOnlineTest->getRpStopCallback();
            m_webOnlineTest->onReceivedRedReport(m_webOnlineTest->getRpStopCallback(), QString());
        }
        reportInteraction(mode, "redpk_interaction", "recv_close", id, command);
    } else if (cmd == QLatin1String("reportRP")) {
        // Written by the JSON writer: the name comes from a student's client.
        const QJsonObject report{
                {QStringLiteral("userName"), args.value(QLatin1String("userName")).toString()},
                {QStringLiteral("score"),
                 QString::number(args.value(QLatin1String("score")).toInt())}};
        if (m_webOnlineTest)
            m_webOnlineTest->onReceivedRedReport(
                    m_webOnlineTest->getRedPacketCallback(),
                    QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
        reportInteraction(mode, "redpk_interaction", "recv_report", id, command);
    }
    ClassBoard::onReceivedRedPacketCmd(command, version);
}

// --- The online test ---

QString TeacherClassBoard::onlineTestQuery() const
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = m_currentClass;
    return QStringLiteral("%1?deviceName=pc&classType=%2&userRole=teacher&language=%3&cid=%4"
                          "&tid=%5&onlinecnt=%6")
            .arg(appcontext::parameter("onlinetestUrl"),
                 QString::number(entry ? entry->getClassMode() : 0),
                 encodeUrl(context ? context->getLanguage() : QString()),
                 encodeUrl(entry ? entry->getClassId() : QString()),
                 encodeUrl(entry ? entry->teacherId : QString()),
                 QString::number(onlineStudentCount()));
}

void TeacherClassBoard::openOnlineTest()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::openOnlineTest";
    QString classType = QStringLiteral("largeclass");
    const int type = classboard::appMode();
    if (type == AppModeLargeClass) {
        const QString url = appcontext::parameter("onlinetestUrl");
        if (!url.isEmpty()) {
            auto *popup = new WebOnlineTestPopup(m_webOnlineTest, getToolParentWidget());
            raiseOverSharedScreen(popup, m_isScreenSharing);
            QWidget *reference = m_slideFrame && m_slideFrame->isVisible()
                                         ? m_slideFrame
                                         : static_cast<QWidget *>(m_coreVideoFrame);
            popup->setFixedSize(reference->width(), kRedpacketLargeClassStripHeight);
            popup->move(mapToGlobal(QPoint(
                    reference->x(), reference->height() - kRedpacketLargeClassStripHeight - 1)));
            popup->openUrl(url);
            m_onlineTestPopup = popup;
            popup->run();
        }
    } else if (type == AppModeSmallClass || type == AppMode1vsN) {
        // The one-to-N tool case offers the test too: it opens the same
        // window, or the item would do nothing.
        openOnlineTestFor1vN();
        if (type == AppModeSmallClass)
            classType = QStringLiteral("smallclass");
    }
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("78"),
                           QStringLiteral("OnlineTest_Click"),
                           {{QStringLiteral("classtype"), classType}},
                           QStringLiteral("OnlineTest_Click"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_OnlineTest_Click);
}

void TeacherClassBoard::openOnlineTestFor1vN()
{
    Q_EMIT NotificationCenter::instance()->signal_onTrigStudentModelDlg();
    WebOnlineTestDialog *window = createPageWindow(true, true);
    Q_EMIT NotificationCenter::instance()->signal_showPopWindow(window, true);
    if (appcontext::parameter("onlinetestUrl").isEmpty()) {
        window->deleteLater();
        return;
    }
    const QString url = onlineTestQuery() + QLatin1String("&from=new&source=1");
    window->openUrl(url);
    reportInteraction(2, "xz_interaction", "open_page", QStringLiteral("0"), url);
    // One page window: an earlier one (a test, a red packet) goes first.
    closeOnlineTestDialog(false);
    m_onlineTestDialog = window;
    // Once the teacher's window has gone, students still showing the test
    // close it, unless the board closed it silently.
    connect(window, &WebOnlineTestDialog::signal_closed, this, [this, window] {
        if (m_webOnlineTest && !window->isSilentClose())
            m_webOnlineTest->forceCloseDialog(-1);
    });
    window->run();
}

void TeacherClassBoard::onOnlineTestStartFromApp(const QString &strTestType,
                                                 const QString &strRightAnswer)
{
    if (m_onlineTestStarting)
        return;
    Q_EMIT NotificationCenter::instance()->signal_onTrigStudentModelDlg();
    m_onlineTestStarting = true;
    WebOnlineTestDialog *window = createPageWindow(true, false);
    if (appcontext::parameter("onlinetestUrl").isEmpty()) {
        window->deleteLater();
    } else {
        // The question's type and answers come from the channel: encoded.
        const QString url = onlineTestQuery()
                            + QStringLiteral("&source=2&questionType=%1&rightAnswer=%2")
                                      .arg(encodeUrl(strTestType), encodeUrl(strRightAnswer));
        qCInfo(lcClassBoard).noquote().nospace() << "LINE: " << __LINE__ << "FUNC: "
                                                 << "onOnlineTestStartFromApp"
                                                 << "finalUrl: " << url;
        window->openUrl(url);
        // The app's question replaces an open window without telling the room.
        closeOnlineTestDialog(true);
        m_onlineTestDialog = window;
        Q_EMIT NotificationCenter::instance()->signal_closeGroupManagerDiaglog();
        window->run();
    }
    m_onlineTestStarting = false;
}

void TeacherClassBoard::onOnlineTestCloseDialogFromApp(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    if (m_onlineTestDialog)
        closeOnlineTestDialog(true);
}
