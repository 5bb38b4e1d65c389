#include "msgchannelnative.h"

#include "adapter/channelmanager/channelenterpara.h"
#include "adapter/channelmanager/msgchannelmemebersnofify.h"
#include "adapter/channelmanager/msgchannelnofify.h"
#include "adapter/channelmanager/urlgenerator.h"
#include "adapter/hosturlcenter.h"
#include "model/statelocalsaver.h"
#include "report/modules/reportcommonlog.h"
#include "utils/utility.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcMsgChannelNative, "classdesk.channel")

const QString kMsgChannelNativeImServerKey = QStringLiteral("imserverUrl");
const QString kUseHttpsKey = QStringLiteral("key_use_https_channel");

bool isFinalLoginFailure(int code)
{
    return code == 1 || code == 2 || code == 4;
}
} // namespace

MsgChannelNative::Library MsgChannelNative::messageLinkLibrary()
{
    return {&createChannelInterface, &releaseChannelInterface};
}

MsgChannelNative::MsgChannelNative(QObject *parent)
    : MsgChannelNative(messageLinkLibrary(), parent)
{}

MsgChannelNative::MsgChannelNative(const Library &library, QObject *parent)
    : MsgChannelBase(parent)
    , m_library(library)
    , mChannelInner(library.create())
    , m_membersNotify(std::make_unique<MsgChannelMemebersNofify>())
    , m_notify(std::make_unique<MsgChannelNofify>())
{
    if (mChannelInner) {
        mChannelInner->setNotify(m_notify.get());
        mChannelInner->setMembersNotify(m_membersNotify.get());
    } else {
        qCWarning(lcMsgChannelNative)
                << "channellog::MsgChannelNative: the channel library made no channel";
    }
    m_notify->setChannel(this);
    m_membersNotify->setChannel(this);
}

MsgChannelNative::~MsgChannelNative()
{
    // The library may call the sinks until the release returns.
    if (mChannelInner)
        m_library.release(mChannelInner);
    m_notify.reset();
    m_membersNotify.reset();
}

void MsgChannelNative::enterRoom()
{
    if (!mChannelInner)
        return;
    m_stopped = false;
    m_loggedInOnce = false;
    m_failedAttempts = 0;
    ++m_entryGeneration;
    connectInnerSignals();

    QString address;
    if (StateLocalSaver::getDataBindUser(kUseHttpsKey) == QLatin1String("true")) {
        address = UrlGenerator::getRemoteHttpsServerAdress();
        m_httpsInUse = 1;
        qCDebug(lcMsgChannelNative).noquote()
                << "channellog::connect with https address:" << address;
        reportChannelTip(QStringLiteral("cpp-channel-connect-with-https"), QString());
    } else {
        address = UrlGenerator::getRemoteHttpServerAdress();
        m_httpsInUse = 0;
        qCDebug(lcMsgChannelNative).noquote()
                << "channellog::connect with http address:" << address;
        reportChannelTip(QStringLiteral("cpp-channel-connect-with-http"), QString());
    }

    const ChannelEnterpara enterPara;
    qCDebug(lcMsgChannelNative).noquote()
            << "channellog::MsgChannelNative::enterRoom:" + enterPara.getEnterStrForLog(address);
    // An empty text too: the library answers it with a login failure.
    mChannelInner->enterRoom(enterPara.getEnterStr(address).toUtf8().constData());
}

void MsgChannelNative::reset()
{
    if (!mChannelInner)
        return;
    stopCheckSendStatusTimer();
    disconnectInnerSignals();
    mChannelInner->leaveRoom();
    m_stopped = true;
    m_loggedInOnce = false;
    m_failedAttempts = 0;
    ++m_entryGeneration;
}

bool MsgChannelNative::sendStreamByChannel(
        QString type, const QString &content, const QString &target, QString keyFlag, bool flag)
{
    if (!mChannelInner) {
        qCDebug(lcMsgChannelNative)
                << "channellog::MsgChannelNative::sendStreamByChannel:mChannelInner is "
                   "empty";
        return false;
    }
    mChannelInner->sendStream(type.toUtf8().constData(),
                              content.toUtf8().constData(),
                              target.toUtf8().constData(),
                              keyFlag == QLatin1String("1"),
                              flag);
    return true;
}

bool MsgChannelNative::sendRewardByChannel(QString type,
                                           const QString &content,
                                           const QString &target)
{
    if (!mChannelInner) {
        qCDebug(lcMsgChannelNative)
                << "channellog::MsgChannelNative::sendRewardByChannel:mChannelInner is "
                   "empty";
        return false;
    }
    mChannelInner->sendReward(
            type.toUtf8().constData(), content.toUtf8().constData(), target.toUtf8().constData());
    return true;
}

void MsgChannelNative::sendLowQualityMessage(const QString &type,
                                             const QString &content,
                                             const QString &target)
{
    if (!mChannelInner)
        return;
    mChannelInner->sendLowQualityMessage(
            type.toUtf8().constData(), content.toUtf8().constData(), target.toUtf8().constData());
}

void MsgChannelNative::sendOnlineMembeListReq(int start, int end)
{
    if (!mChannelInner) {
        qCDebug(lcMsgChannelNative)
                << "channellog::MsgChannelNative::sendOnlineMembeListReq:mChannelInner "
                   "is empty";
        return;
    }
    mChannelInner->requestOnlineMemberList(start, end);
}

void MsgChannelNative::sendLargeClassMemberSearchReq(const QString &keyword)
{
    if (!mChannelInner) {
        qCDebug(lcMsgChannelNative)
                << "channellog::MsgChannelNative::sendLargeClassMemberSearchReq:"
                   "mChannelInner is empty";
        return;
    }
    mChannelInner->searchMembers(keyword.toUtf8().constData());
}

void MsgChannelNative::startCheckSendStatusTimer()
{
    if (m_checkTimerId == 0)
        m_checkTimerId = startTimer(scaledMs(kCheckSendStatusMs), Qt::CoarseTimer);
}

void MsgChannelNative::stopCheckSendStatusTimer()
{
    if (m_checkTimerId != 0) {
        killTimer(m_checkTimerId);
        m_checkTimerId = 0;
    }
}

void MsgChannelNative::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_checkTimerId || m_checkTimerId == 0) {
        MsgChannelBase::timerEvent(event);
        return;
    }
    if (!mChannelInner) {
        stopCheckSendStatusTimer();
        return;
    }
    // Only reported: the library keeps the messages and sends them on.
    switch (mChannelInner->checkSendStatus()) {
    case 2:
        qCDebug(lcMsgChannelNative) << "channellog::send without ack exceed 500";
        reportChannelTip(QStringLiteral("send-without-ack-exceed-500"), QString());
        break;
    case 1:
        qCDebug(lcMsgChannelNative) << "channellog::send without ack exceed 8 seconds";
        reportChannelTip(QStringLiteral("send-without-ack-exceed-8-seconds"), QString());
        break;
    default:
        break;
    }
}

void MsgChannelNative::slot_onInnerLoginResponse()
{
    // Reported before the room was left but queued until after: that entry
    // is over, so it neither starts the watch nor records the address.
    if (m_stopped)
        return;
    m_loggedInOnce = true;
    m_failedAttempts = 0;
    startCheckSendStatusTimer();
    // This user's next entry starts on the address that worked.
    if (m_httpsInUse == 1)
        StateLocalSaver::saveDataBindUser(kUseHttpsKey, QStringLiteral("true"), true);
}

void MsgChannelNative::slot_onInnerDisconnect()
{
    // The library reconnects by itself; nothing to decide here.
    reportChannelTip(QStringLiteral("cpp-channel-disconnect"), QString());
}

void MsgChannelNative::slot_onInnerLoginFailed(int code)
{
    qCDebug(lcMsgChannelNative).noquote() << "channellog::slot_onInnerLoginFailed:code:" << code;
    if (isFinalLoginFailure(code)) {
        emit signal_loginFailed(QStringLiteral("server-connect-failed-%1").arg(code));
        qCDebug(lcMsgChannelNative).noquote() << "channellog::server-connect-failed:" << code;
        reportChannelTip(QStringLiteral("cpp-channel-LoginFailed-stop"), QString());
        return;
    }
    // Once in, the room is worth any number of attempts.
    if (m_loggedInOnce) {
        qCDebug(lcMsgChannelNative) << "channellog::connect-failed:reconnect";
        reconnectWithAddressStrategy();
        return;
    }
    if (m_failedAttempts > 2) {
        qCDebug(lcMsgChannelNative) << "channellog::excced try count connect-failed";
        emit signal_loginFailed(QStringLiteral("server-connect-failed-try-excedd-maxcount"));
        reportChannelTip(QStringLiteral("cpp-channel-LoginFailed-try-exceed-maxcount"), QString());
    } else {
        qCDebug(lcMsgChannelNative) << "channellog::left try count,:reconnect";
        reconnectWithAddressStrategy();
    }
    ++m_failedAttempts;
}

void MsgChannelNative::reconnectWithAddressStrategy()
{
    // Plain failed: try TLS on the same line first. TLS failed: the line
    // itself is suspect, so move to the other one and keep moving on our own.
    const bool fromHttp = m_httpsInUse == 0;
    if (!fromHttp) {
        HostUrlCenter::instance()->changeLine(kMsgChannelNativeImServerKey);
        HostUrlCenter::instance()->setAutoChange(kMsgChannelNativeImServerKey, true);
    }
    const QString address = UrlGenerator::getRemoteHttpsServerAdress();
    const quint64 generation = m_entryGeneration;
    QTimer::singleShot(scaledMs(kReconnectDelayMs), Qt::CoarseTimer, this, [=] {
        if (m_stopped || generation != m_entryGeneration)
            return;
        if (fromHttp)
            m_httpsInUse = 1;
        mChannelInner->reconnectWithAddress(address.toUtf8().constData());
        qCDebug(lcMsgChannelNative).noquote()
                << "channellog::reconnect with https address:" << address;
        reportChannelTip(QStringLiteral("cpp-channel-reconnect-with-https"), QString());
    });
}

void MsgChannelNative::connectInnerSignals()
{
    const auto unique = Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection);
    connect(this,
            &MsgChannelNative::signal_innerLoginResponse,
            this,
            &MsgChannelNative::slot_onInnerLoginResponse,
            unique);
    connect(this,
            &MsgChannelNative::signal_innerDisconnect,
            this,
            &MsgChannelNative::slot_onInnerDisconnect,
            unique);
    connect(this,
            &MsgChannelNative::signal_innerLoginFailed,
            this,
            &MsgChannelNative::slot_onInnerLoginFailed,
            unique);
}

void MsgChannelNative::disconnectInnerSignals()
{
    disconnect(this,
               &MsgChannelNative::signal_innerLoginResponse,
               this,
               &MsgChannelNative::slot_onInnerLoginResponse);
    disconnect(this,
               &MsgChannelNative::signal_innerDisconnect,
               this,
               &MsgChannelNative::slot_onInnerDisconnect);
    disconnect(this,
               &MsgChannelNative::signal_innerLoginFailed,
               this,
               &MsgChannelNative::slot_onInnerLoginFailed);
}

int MsgChannelNative::scaledMs(int milliseconds) const
{
    return std::max(1, int(std::lround(milliseconds * m_timeScale)));
}
