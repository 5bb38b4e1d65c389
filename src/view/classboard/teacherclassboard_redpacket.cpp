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
#include "modules/red_packet/redpacketgamestate.h"
#include "modules/red_packet/redpackettool.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportinteractioninfo.h"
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

} // namespace

// --- The red packets ---

void TeacherClassBoard::slot_redPacketClicked()
{
    redPacket()->openForTeacher(*this);
}

void TeacherClassBoard::slot_redPacketStart(const QString &message)
{
    redPacket()->startGame(message);
}

void TeacherClassBoard::slot_redPacketAward(const QString &message)
{
    redPacket()->awardGame(message);
}

void TeacherClassBoard::slot_redPacketStop(const QString &message)
{
    Q_UNUSED(message)
    redPacket()->stopGame(false);
}

bool TeacherClassBoard::RedPacketRestoreLastInteractive()
{
    return RedPacketGameState::savedGameRunning();
}

void TeacherClassBoard::OpenNormalRedPacket(int redType)
{
    redPacket()->openInteractionPage(*this, redType);
}

void TeacherClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    redPacket()->receiveOnTeacher(*this, command);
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
            toolwindow::raiseOverSharedScreen(popup, *this);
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
    WebOnlineTestDialog *window = toolwindow::pageAlongBoardBottom(*this, true, true);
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
    WebOnlineTestDialog *window = toolwindow::pageAlongBoardBottom(*this, true, false);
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
