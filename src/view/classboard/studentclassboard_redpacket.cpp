// The student's web class tools: the red-packet game, the red-packet
// interaction page and the online test.

#include "view/classboard/studentclassboard.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "modules/red_packet/redpackettool.h"
#include "report/modules/reportinteractioninfo.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/common/transparentlayer.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/exercises/exercisesmanager.h"
#include "view/mainwindow.h"
#include "view/popup/webonlinetestpopup.h"
#include "view/previewframe/corevideoframe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

namespace {

const int kStripWidth = 800;
const int kLargeClassStripHeight = 120;
const int kDelayedCloseMs = 2000;
// A page that failed this often is given up and made anew.
const int kGivenUpLoads = 4;

void reportRedPacket(int mode,
                     const char *step,
                     int interactionId,
                     const QString &data,
                     const QString &error = QStringLiteral("success"))
{
    ReportInteractionInfo::reportInteractionInfo(mode,
                                                 QStringLiteral("redpk_interaction"),
                                                 QLatin1String(step),
                                                 QString::number(interactionId),
                                                 data,
                                                 error);
}

QJsonObject stopInteractionCommand()
{
    return {{QStringLiteral("cmd"), QStringLiteral("stopInteraction")},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("interactionName"), QStringLiteral("redPacket")}}}};
}

// A test page address from the channel is opened only over http or https.
bool redpacketIsWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString argsType(const QString &args)
{
    return QJsonDocument::fromJson(args.toUtf8()).object().value(QLatin1String("type")).toString();
}

} // namespace

// --- The red packets ---

void StudentClassBoard::slot_redPacketStart(const QString &message)
{
    redPacket()->startGameForStudent(*this, message);
}

void StudentClassBoard::slot_redPacketAward(const QString &message)
{
    redPacket()->awardGame(message);
}

void StudentClassBoard::slot_redPacketStop(const QString &message)
{
    Q_UNUSED(message)
    redPacket()->stopGame(true);
}

void StudentClassBoard::redPacketDialogSetup()
{
    redPacket()->setUpInteractionPage(*this);
}

void StudentClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::onReceivedRedPacketCmd: version" << version;
    redPacket()->receive(*this, QString(), command);
}

void StudentClassBoard::onRedReadyHandle()
{
    redPacket()->interactionPageReady();
}

void StudentClassBoard::onForciblyStopRPInteraction()
{
    redPacket()->stopInteraction(*this);
}

// --- The online test ---

void StudentClassBoard::onOnlineTestStarted(int testId, const QString &url, const QString &args)
{
    const int type = classboard::appMode();
    if (type == AppMode1vsN || type == AppModeSmallClass) {
        // A test stopped or replaced before the page could open stays shut.
        QTimer::singleShot(1, this, [this, testId, url, args] {
            if (m_webOnlineTest && m_webOnlineTest->currentTestId() == testId)
                openOnlineTestFor1vN(testId, url, args);
        });
    } else if (type == AppModeLargeClass) {
        openOnlineTestForLargeClass(testId, url, args);
    }
}

void StudentClassBoard::openOnlineTestForLargeClass(int testId,
                                                    const QString &url,
                                                    const QString &args)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "StudentClassBoard::onOnlineTestStarted: testId=" << testId << ", url=" << url
            << ", args=" << args;
    closeOnlineTestPopup();
    m_currentOnlineTestId = -1;
    if (url.isEmpty() || !m_coreVideoFrame)
        return;
    if (!redpacketIsWebAddress(url)) {
        qCWarning(lcClassBoard) << "StudentClassBoard: test page is no web address, not opened";
        return;
    }
    auto *popup = new WebOnlineTestPopup(m_webOnlineTest, this);
    popup->setFixedSize(kStripWidth, kLargeClassStripHeight);
    const int x = int((m_coreVideoFrame->width() * 0.75 - kStripWidth) * 0.5);
    const int y = m_coreVideoFrame->geometry().bottom() - kLargeClassStripHeight;
    popup->move(m_coreVideoFrame->mapToGlobal(QPoint(x, y)));
    popup->openUrl(QStringLiteral("%1?questiontype=%2&clienttype=%3")
                           .arg(url, encodeUrl(argsType(args)), QStringLiteral("client")));
    m_currentOnlineTestId = testId;
    m_onlineTestPopup = popup;
    popup->run();
}

void StudentClassBoard::openOnlineTestFor1vN(int testId, const QString &url, const QString &args)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "StudentClassBoard::onOnlineTestStarted: testId=" << testId << ", url=" << url
            << ", args=" << args;
    closeOnlineTestDialog(false);
    m_currentOnlineTestId = -1;
    if (url.isEmpty())
        return;
    if (!redpacketIsWebAddress(url)) {
        qCWarning(lcClassBoard) << "StudentClassBoard: test page is no web address, not opened";
        return;
    }
    auto *window = new WebOnlineTestDialog(m_webOnlineTest, this, true);
    recoverFromMinimized();
    toolwindow::placeAlongContentBottom(window, *this);
    const ClientContext *context = ClientContext::clientContext;
    const User *self = classboard::currentUser();
    const ClassEntry *entry = m_currentClass;
    window->openUrl(QStringLiteral("%1?questiontype=%2&deviceName=pc&classType=%3&userRole=student"
                                   "&language=%4&uid=%5&un=%6&uavatar=%7&from=new")
                            .arg(url,
                                 encodeUrl(argsType(args)),
                                 QString::number(entry ? entry->getClassMode() : 0),
                                 encodeUrl(context ? context->getLanguage() : QString()),
                                 encodeUrl(self ? self->id : QString()),
                                 encodeUrl(self ? self->name : QString()),
                                 encodeUrl(self ? self->avatar : QString())));
    window->onStartTest(testId, args);
    m_currentOnlineTestId = testId;
    m_onlineTestDialog = window;
    window->run();
}

void StudentClassBoard::onOnlineTestStoped(int testId, const QString &args)
{
    const int type = classboard::appMode();
    if (type == AppMode1vsN || type == AppModeSmallClass)
        onOnlineTestStopedFor1vN(testId, args);
    else if (type == AppModeLargeClass)
        onOnlineTestStopedForLargeClass(testId, args);
}

void StudentClassBoard::onOnlineTestStopedFor1vN(int testId, const QString &args)
{
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::onOnlineTestStoped SMALL CLASS:id:" << testId << args;
    if (args.isEmpty()
        || QJsonDocument::fromJson(args.toUtf8()).object().value(QLatin1String("reason")).toString()
                   != QLatin1String("stop_by_teacher"))
        return;
    if (m_onlineTestDialog)
        m_onlineTestDialog->onStopTest(testId, args);
    m_currentOnlineTestId = -1;
}

void StudentClassBoard::onOnlineTestStopedForLargeClass(int testId, const QString &args)
{
    Q_UNUSED(args)
    qCInfo(lcClassBoard) << "StudentClassBoard::onOnlineTestStoped LARGE CLASS:id:" << testId;
    qCInfo(lcClassBoard) << "StudentClassBoard::onOnlineTestStoped: testId=" << testId;
    closeOnlineTestPopup();
    m_currentOnlineTestId = -1;
}

void StudentClassBoard::onOnlineTestCloseDialog(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    if (!m_onlineTestDialog)
        return;
    closeOnlineTestDialog(false);
    m_currentOnlineTestId = -1;
}

void StudentClassBoard::onOnlineTestDelayCloseDialog(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    qCInfo(lcClassBoard).noquote().nospace() << "FUNCTION: "
                                             << "onOnlineTestDelayCloseDialog"
                                             << "LINE:" << __LINE__;
    if (!m_onlineTestDialog)
        return;
    m_onlineTestDialog->hide();
    // Only the window hidden now closes: a test opened meanwhile stays.
    const QPointer<WebOnlineTestDialog> hidden = m_onlineTestDialog;
    QTimer::singleShot(scaledMs(kDelayedCloseMs), this, [this, hidden] {
        qCInfo(lcClassBoard).noquote().nospace() << "FUNCTION: "
                                                 << "onOnlineTestDelayCloseDialog"
                                                 << "LINE:" << __LINE__;
        if (!m_onlineTestDialog || m_onlineTestDialog != hidden)
            return;
        closeOnlineTestDialog(false);
        m_currentOnlineTestId = -1;
    });
}
