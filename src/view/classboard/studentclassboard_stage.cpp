// The student's side of the teacher's stream grants: the microphone of a
// "partial" small class, the co-host link of a large class with its
// counted-down invitation and the answers to the teacher's pings, the
// hands-up button, and the reset of all of it when the teacher comes or goes.

#include "view/classboard/studentclassboard.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/handsuphandler.h"
#include "controller/streamtalkerwatch.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/common/animationbutton.h"
#include "view/common/framebase.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/exploreframe/exploreframe.h"
#include "view/mainwindow.h"
#include "view/onlinetest/onlinetesttool.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/lianmaipreviewframe.h"
#include "view/previewframe/videoholder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

namespace {

const char kLianMaiStartKey[] = "lianmaistart";
const char kCancelledProperty[] = "cancelled";
constexpr int kDefaultPromptSeconds = 10;
constexpr int kHandsUpReleaseSeconds = 3;

enum PromptAnswer { Agreed = 0, Refused = 1, TimedOut = 2, NotAsked = 3 };

QString stageTip(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

QString stageFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString ownId()
{
    return classboard::currentUser() ? classboard::currentUser()->id : QString();
}

DeviceController *devicesOf(const ClassController *controller)
{
    return controller ? controller->getDeviceController() : nullptr;
}

StreamSession *stageStreamSession()
{
    return StreamContext::streamSession;
}

void clearLianMaiStart()
{
    if (StateLocalSaver *saver = StateLocalSaver::instance())
        saver->clearDataInMemory(QLatin1String(kLianMaiStartKey));
}

void noteLianMaiStart()
{
    if (StateLocalSaver *saver = StateLocalSaver::instance())
        saver->saveDataInMemory(QLatin1String(kLianMaiStartKey),
                                QString::number(QDateTime::currentMSecsSinceEpoch()),
                                true);
}

QString cancelText(int seconds)
{
    return QStringLiteral("%1(%2s)").arg(stageTip("reject"), QString::number(seconds));
}

// The prompt's length: the class setting when it reads as a positive number.
int promptSeconds()
{
    const ClientContext *context = ClientContext::clientContext;
    bool ok = false;
    const int seconds
            = context ? context->getParameter(QStringLiteral("lianMaiPromptTime")).toInt(&ok) : 0;
    return ok && seconds > 0 ? seconds : kDefaultPromptSeconds;
}

void reportPromptAnswer(int answer, qint64 durationMs)
{
    static const char *const names[] = {"agree", "refuse", "auto_refuse", "unknown"};
    const QMap<QString, QString> params{{QStringLiteral("duration"), QString::number(durationMs)},
                                        {QStringLiteral("btn_name"), QLatin1String(names[answer])}};
    ReportUserOptWithParas(QStringLiteral("media"),
                           QStringLiteral("1013"),
                           QStringLiteral("stu_answer"),
                           params,
                           answer == Agreed ? QStringLiteral("stu_answer_agree")
                                            : QStringLiteral("stu_answer_refuse"),
                           0);
}

} // namespace

// The teacher's large-class announcement, as the co-host link reads it.
struct StudentClassBoard::LargeClassStreams
{
    explicit LargeClassStreams(const QString &json)
    {
        const QJsonObject message = QJsonDocument::fromJson(json.toUtf8()).object();
        const auto text = [&message](const char *key) {
            return message.value(QLatin1String(key)).toVariant().toString();
        };
        roomId = text("roomId");
        actorId = text("actorId");
        actorName = text("actorName");
        actorType = text("actorType");
        streamUrl = text("streamUrl");
        streamType = StreamType(text("streamType").toInt());
        playMode = StreamPlayMode(text("playMode").toInt());
        streamService = text("streamService");
        teacherStreamUrl = text("teacherStreamUrl");
        screenStreamUrl = text("screenStreamUrl");
    }

    QString roomId;
    QString actorId;
    QString actorName;
    QString actorType;
    QString streamUrl;
    StreamType streamType = StreamType_None;
    StreamPlayMode playMode = StreamPlayMode_None;
    QString streamService;
    QString teacherStreamUrl;
    QString screenStreamUrl;
};

// --- grants ---------------------------------------------------------------------------------

void StudentClassBoard::onUserStreamAuthorizedFromStreamSession(const QString &userId,
                                                                StreamType streamType,
                                                                bool prompt,
                                                                int teacherviewfillmode)
{
    // Handled from the event loop: the large class may open a modal prompt,
    // which must not run inside the message handler.
    QTimer::singleShot(1, Qt::PreciseTimer, this, [=] {
        userAuthorizedStream(userId, streamType, prompt, teacherviewfillmode);
    });
}

void StudentClassBoard::onControlUserStream(const QString &userId, StreamType streamType)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onControlUserStream:" << userId;
    userAuthorizedStream(userId, streamType, false, 0);
}

void StudentClassBoard::userAuthorizedStream(const QString &userId,
                                             StreamType streamType,
                                             bool prompt,
                                             int teacherviewfillmode)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "StudentClassBoard::userAuthorizedStream:userId=" << userId
            << ",streamType=" << int(streamType) << ",prompt=" << stageFlag(prompt)
            << ",teacherstreamfillmode=" << teacherviewfillmode;
    if (!classboard::currentUser() || userId != ownId())
        return;
    if (classboard::appMode() == AppModeSmallClass) {
        if (classboard::isSmallClassMode("partial")) {
            testEnvDlgAssert(QStringLiteral(
                    "StudentClassBoard::userAuthorizedStream:small class not allowed"));
            userAuthorizedStreamForSmallClass(userId, streamType);
        }
        return;
    }
    if (classboard::appMode() == AppModeLargeClass && m_currentClass)
        userAuthorizedStreamForLargeClass(userId, streamType, prompt, teacherviewfillmode);
}

void StudentClassBoard::userAuthorizedStreamForSmallClass(const QString &userId,
                                                          StreamType streamType)
{
    DeviceController *devices = devicesOf(m_classController);
    if (devices) {
        devices->enableMicrophone(streamType != StreamType_None);
        if (m_cameraCapture)
            m_cameraCapture->enableAudio(devices->isAudioEnabled());
    }
    // The own seat shows the grant.
    if (m_selfPreviewHolder)
        Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(userId,
                                                                                    streamType);
    if (streamType != StreamType_None)
        toastTip(QStringLiteral("selfStreamAuthorizeToast"), 3000);
    m_authorizedStreamType = streamType;
}

void StudentClassBoard::userAuthorizedStreamForLargeClass(const QString &userId,
                                                          StreamType streamType,
                                                          bool prompt,
                                                          int teacherviewfillmode)
{
    clearLianMaiStart();
    if (!m_cameraCapture || !m_cameraPublishReady) {
        qCInfo(lcClassBoard) << "-- no capturer or cannot capture";
        return;
    }
    if (streamType == StreamType_None && m_streamTalkPromptDialog) {
        // The teacher withdrew the invitation: the prompt ends without an answer.
        m_streamTalkPromptDialog->setProperty(kCancelledProperty, true);
        stopStreamTalkPrompt();
        return;
    }
    if (streamType == m_authorizedStreamType)
        return;
    if (m_largeClassStreamJson.isEmpty()) {
        qCInfo(lcClassBoard) << "-- no lianmai stream message";
        return;
    }
    if (streamType != StreamType_None && prompt) {
        QElapsedTimer shown;
        shown.start();
        QPointer<StudentClassBoard> alive(this);
        const int answer = waitStreamTalkPrompt();
        if (!alive)
            return;
        reportPromptAnswer(answer, shown.elapsed());
        if (answer != Agreed)
            return;
    }
    DeviceController *devices = devicesOf(m_classController);
    if (streamType != StreamType_None
        && (!devices || devices->getMicrophoneStatus(QString()) != StreamDeviceStatus_Normal)) {
        if (StreamSession *stream = stageStreamSession())
            stream->rejectTalk(QStringLiteral("notSupport"));
        toastTip(QStringLiteral("rejectTalkDueToMicException"), 3000);
        return;
    }
    const LargeClassStreams streams(m_largeClassStreamJson);
    if (streamType != StreamType_None)
        startCoHost(userId, streamType, streams, teacherviewfillmode);
    else
        endCoHost(streams);
    m_authorizedStreamType = streamType;
    unmaskContentFrame();
}

// The co-host link starts: the teacher's room streams replace the mixed
// stream, and the own camera and microphone go out.
void StudentClassBoard::startCoHost(const QString &userId,
                                    StreamType streamType,
                                    const LargeClassStreams &streams,
                                    int teacherviewfillmode)
{
    noteLianMaiStart();
    doRemoveStream(streams.streamUrl);
    changeToLianMaiLargeClassView();
    m_classController->setLianMai(true);
    const bool hasScreen = !streams.screenStreamUrl.isEmpty();
    if (!streams.teacherStreamUrl.isEmpty()) {
        doAddStream(streams.roomId,
                    streams.actorId,
                    streams.actorName,
                    streams.actorType,
                    streams.teacherStreamUrl,
                    StreamType(3),
                    hasScreen ? StreamPlayMode_Seat : StreamPlayMode_Main,
                    streams.streamService,
                    teacherviewfillmode);
        m_classController->setLargeClassPlayUrl(streams.teacherStreamUrl);
    }
    if (hasScreen) {
        doAddStream(streams.roomId,
                    streams.actorId,
                    streams.actorName,
                    streams.actorType,
                    streams.screenStreamUrl,
                    StreamType_Screen,
                    StreamPlayMode_Main,
                    streams.streamService,
                    0);
        m_classController->setLargeClassPlayUrl(streams.screenStreamUrl);
    }
    publishOwnCoHostStream(userId, streamType);
    Q_EMIT NotificationCenter::instance()->signal_streamTalkStateChanged(true);
    m_contentStateKey = QStringLiteral("waitingForLianMai");
    toastTip(QStringLiteral("studentOnLianMai"), 5000);
}

void StudentClassBoard::publishOwnCoHostStream(const QString &userId, StreamType streamType)
{
    const bool video = (streamType & StreamType_Video) != 0;
    m_cameraCapture->enablePreview(video);
    m_cameraCapture->enableVideo(video);
    m_cameraCapture->enableAudio(true);
    m_cameraCapture->setSendStreamEnabled(true);
    if (video) {
        if (!m_selfPreviewHolder) {
            m_selfPreviewHolder = addLianMaiPreview(classboard::currentUser(),
                                                    m_cameraCapture.data(),
                                                    VideoSourceType(1),
                                                    StreamType(3));
            if (m_selfPreviewHolder)
                m_selfPreviewHolder->render();
        }
        adjustCameraCapture();
    } else {
        if (m_selfPreviewHolder) {
            destroyLianMaiPreview();
            m_selfPreviewHolder = nullptr;
        }
        m_cameraCapture->start();
    }
    StreamSession *stream = stageStreamSession();
    if (!stream)
        return;
    const QString url = m_classController->getCameraPublishUrl();
    const StreamPlayMode mode = video ? StreamPlayMode_Seat : StreamPlayMode_AudioOnly;
    if (m_authorizedStreamType != StreamType_None) {
        qCInfo(lcClassBoard) << "-- change stream";
        stream->changeStream(url, StreamType(3), mode);
        return;
    }
    qCInfo(lcClassBoard) << "-- add stream";
    stream->addStream(url, StreamType(3), mode);
    DeviceController *devices = devicesOf(m_classController);
    if (devices) {
        if (video)
            stream->updateStreamDeviceStatus(
                    url, StreamType_Video, devices->getCameraStatus(userId));
        stream->updateStreamDeviceStatus(
                url, StreamType_Audio, devices->getMicrophoneStatus(userId));
    }
    startStreamTalkerPingAcker(userId);
}

// The co-host link ends: back to the class's mixed stream.
void StudentClassBoard::endCoHost(const LargeClassStreams &streams)
{
    stopLianMai(streams.screenStreamUrl, streams.teacherStreamUrl);
    doAddStream(streams.roomId,
                streams.actorId,
                streams.actorName,
                streams.actorType,
                streams.streamUrl,
                streams.streamType,
                streams.playMode,
                streams.streamService,
                0);
    Q_EMIT NotificationCenter::instance()->signal_streamTalkStateChanged(false);
    m_contentStateKey = QStringLiteral("largeClassStreamAdded");
    m_classController->setLargeClassPlayUrl(streams.streamUrl);
}

// --- the invitation -------------------------------------------------------------------------

int StudentClassBoard::waitStreamTalkPrompt()
{
    if (m_streamTalkPromptDialog) {
        qCInfo(lcClassBoard) << "StudentClassBoard::waitStreamTalkPrompt: waiting to previous "
                                "stream talk prompt ";
        return NotAsked;
    }
    if (MainWindow::mainWindow && MainWindow::mainWindow->shownDialog()) {
        qCInfo(lcClassBoard) << "--in modal dialog";
        if (StreamSession *stream = stageStreamSession())
            stream->rejectTalk(QStringLiteral("busy"));
        return NotAsked;
    }
    const int seconds = promptSeconds();
    m_streamTalkPromptTimerId = startTimer(1000);
    m_streamTalkPromptCountdown = seconds;
    QPointer<ConfirmDialog> dialog
            = ConfirmDialog::createInst(this, ConfirmDlg_OkCancel, true, {}, {});
    m_streamTalkPromptDialog = dialog;
    dialog->setText(stageTip("streamTalkInvitePrompt"));
    dialog->setOkText(stageTip("agree"));
    dialog->setCancelText(cancelText(seconds));
    if (DeviceController *devices = devicesOf(m_classController))
        devices->playNormalAudio(StandardPath::getResourcePath()
                                 + QStringLiteral("/require_connect_tip.wav"));

    QPointer<StudentClassBoard> alive(this);
    dialog->exec();
    if (!alive)
        return Refused;
    const bool chosenOk = dialog && dialog->selectOk();
    const bool cancelled = dialog && dialog->property(kCancelledProperty).toBool();
    int answer = Agreed;
    if (!chosenOk) {
        answer = Refused;
        if (!cancelled) {
            const bool timedOut = m_streamTalkPromptCountdown < 1;
            if (StreamSession *stream = stageStreamSession())
                stream->rejectTalk(timedOut ? QStringLiteral("timeout") : QStringLiteral("manual"));
            qCInfo(lcClassBoard) << (timedOut ? "--reason: timeout" : "--reason: manual");
            answer = timedOut ? TimedOut : Refused;
        }
    }
    delete dialog.data();
    m_streamTalkPromptDialog = nullptr;
    qCInfo(lcClassBoard) << "StudentClassBoard::waitStreamTalkPrompt: ret = " << (chosenOk ? 0 : 1);
    if (!cancelled)
        killPromptTimer();
    return answer;
}

void StudentClassBoard::killPromptTimer()
{
    if (m_streamTalkPromptTimerId > 0)
        killTimer(m_streamTalkPromptTimerId);
    m_streamTalkPromptTimerId = 0;
    m_streamTalkPromptCountdown = 0;
}

void StudentClassBoard::timerEvent(QTimerEvent *event)
{
    ClassBoard::timerEvent(event);
    if (event->timerId() != m_streamTalkPromptTimerId || m_streamTalkPromptTimerId <= 0)
        return;
    const int before = m_streamTalkPromptCountdown--;
    if (!m_streamTalkPromptDialog)
        return;
    if (before < 2)
        m_streamTalkPromptDialog->close();
    else
        m_streamTalkPromptDialog->setCancelText(cancelText(m_streamTalkPromptCountdown));
}

void StudentClassBoard::stopStreamTalkPrompt()
{
    killPromptTimer();
    if (m_streamTalkPromptDialog)
        m_streamTalkPromptDialog->close();
}

// --- the link -------------------------------------------------------------------------------

void StudentClassBoard::onEnableStreamTalk(bool enabled)
{
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::onEnableStreamTalk:" << stageFlag(enabled);
    if (m_classController && m_classController->isStreamTalkEnabled() != enabled)
        m_classController->setStreamTalkEnabled(enabled);
    Q_EMIT NotificationCenter::instance()->signal_enableStreamTalk(enabled);
}

void StudentClassBoard::pendingStreamTalkTimeout(const QString &userId)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::pendingStreamTalkTimeout:" << userId;
}

void StudentClassBoard::startStreamTalkerPingAcker(const QString &userId)
{
    stopStreamTalkerPingAcker();
    m_streamTalkerPingAcker = std::make_unique<StreamTalkerPingAcker>(userId);
    connect(m_streamTalkerPingAcker.get(),
            &StreamTalkerPingAcker::signal_pingTimeout,
            this,
            &StudentClassBoard::onStreamTalkerPingTimeout);
    m_streamTalkerPingAcker->start();
}

void StudentClassBoard::stopStreamTalkerPingAcker()
{
    m_streamTalkerPingAcker.reset();
}

void StudentClassBoard::onStreamTalkerPingTimeout(const QString &userId)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onStreamTalkerPingTimeout:" << userId;
    if (m_classController && m_classController->isLianMai())
        toastTip(QStringLiteral("lianMaiPingTeacherTimeout"), 3000);
    clearLianMaiStart();
    reportCoHostPingTimeout(userId);
    userAuthorizedStream(userId, StreamType_None, false, 0);
}

void StudentClassBoard::stopLianMai(const QString &screenStreamUrl, const QString &cameraStreamUrl)
{
    qCInfo(lcClassBoard) << "StudentClassBoard::stopLianMai";
    if (m_classController)
        m_classController->setLianMai(false);
    // Deleted later: the acker may be the one reporting the time-out. It
    // answers no ping meanwhile.
    if (m_streamTalkerPingAcker) {
        if (StreamSession *stream = stageStreamSession())
            QObject::disconnect(stream, nullptr, m_streamTalkerPingAcker.get(), nullptr);
        m_streamTalkerPingAcker.release()->deleteLater();
    }
    if (StreamSession *stream = stageStreamSession(); stream && m_classController)
        stream->removeStream(m_classController->getCameraPublishUrl());
    if (m_cameraCapture) {
        m_cameraCapture->stop();
        m_cameraCapture->setSendStreamEnabled(false);
    }
    if (!cameraStreamUrl.isEmpty())
        doRemoveStream(cameraStreamUrl);
    if (!screenStreamUrl.isEmpty())
        doRemoveStream(screenStreamUrl);
    destroyLianMaiPreview();
    changeToNormalLargeClassView();
    m_selfPreviewHolder = nullptr;
    if (m_handsUpButton)
        m_handsUpButton->setEnabled(true);
    clearLianMaiStart();
}

void StudentClassBoard::changeToLianMaiLargeClassView()
{
    if (!m_coreVideoFrame || !m_largeClassFrame)
        return;
    const bool isGlobalPos = m_largeClassFrame->isWindow();
    const QPoint pos
            = isGlobalPos ? mapFromGlobal(m_largeClassFrame->pos()) : m_largeClassFrame->pos();
    const int panelWidth = m_exploreFrame ? m_exploreFrame->width() : 0;
    m_coreVideoFrame->move(pos);
    m_coreVideoFrame->setFixedSize(m_largeClassFrame->width() - panelWidth,
                                   m_largeClassFrame->height());
    if (m_largeClassActorNameLabel)
        m_largeClassActorNameLabel->hide();
    qCInfo(lcClassBoard).nospace()
            << "resize-hint:StudentClassBoard::changeToLianMaiLargeClassView:coreVideoFrame w:"
            << m_coreVideoFrame->width() << ",videoHeight:" << m_coreVideoFrame->height()
            << ",pos:" << pos << ",isGlobalPos:" << (isGlobalPos ? "true" : "false");
}

void StudentClassBoard::layoutLianMaiPreview()
{
    if (!m_lianMaiPreviewFrame || !m_exploreFrame || !m_largeClassFrame)
        return;
    const int width = int(float(m_exploreFrame->width()) * 0.75f);
    const int height = int(float(width) * 0.75f);
    m_lianMaiPreviewFrame->setGlobalGeometry(
            QRect(m_largeClassFrame->mapToGlobal(QPoint(0, 0)), QSize(width, height)));
}

// --- the teacher comes or goes --------------------------------------------------------------

void StudentClassBoard::removeAllAuthorizedStreams()
{
    QStringList studentStreams;
    for (const PlayerEntry *entry : qAsConst(m_playerEntries)) {
        if (entry && entry->user && entry->user->isStudent())
            studentStreams << entry->streamUrl;
    }
    for (const QString &url : qAsConst(studentStreams))
        doRemoveStream(url);
}

void StudentClassBoard::resetStatesControlledByTeacher()
{
    const int status = getCurrentClassStatus();
    if (!m_currentClass || status > 2)
        return;
    const bool partial = classboard::isSmallClassMode("partial");
    DeviceController *devices = devicesOf(m_classController);
    if (devices) {
        if (classboard::isSmallClassMode("super")) {
            devices->onAudioMuted(ownId(), true, false);
        } else if (partial && m_cameraCapture) {
            devices->enableMicrophone(false);
            m_cameraCapture->enableAudio(false);
        }
        devices->onVideoMuted(ownId(), false);
    }
    if (UserState *state
        = UserManager::soleInstance ? UserManager::soleInstance->getSelfState() : nullptr) {
        state->setHandup(false);
        state->reset();
        updateUserState(state);
    }
    if (m_authorizedStreamType != StreamType_None) {
        if (partial) {
            if (m_selfPreviewHolder)
                Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(
                        ownId(), StreamType_None);
        } else {
            if (m_cameraCapture)
                m_cameraCapture->stop();
            if (StreamSession *stream = stageStreamSession(); stream && m_classController)
                stream->removeStream(m_classController->getCameraPublishUrl());
        }
    }
    m_authorizedStreamType = StreamType_None;
    onlineTest()->stopShownTest();
}

// --- hands-up -------------------------------------------------------------------------------

void StudentClassBoard::handsUpBtnPress()
{
    if (!m_handsUpHandler) {
        m_handsUpHandler = std::make_unique<HandsUpHandler>(0);
        connect(m_handsUpHandler.get(),
                &HandsUpHandler::signal_handsUp,
                this,
                &StudentClassBoard::onHandsUpUpdated);
    }
    // The board's reset drops the hand, not the timer.
    if (!m_handsUpReleaseTimer) {
        m_handsUpReleaseTimer = new QTimer(this);
        m_handsUpReleaseTimer->setInterval(1000);
        connect(m_handsUpReleaseTimer,
                &QTimer::timeout,
                this,
                &StudentClassBoard::onHandsUpReleaseTimeout);
    }
    m_handsUpTipLabel->setText(stageTip("handsUpTip"));
    m_handsUpReleaseCountdown = 0;
    m_handsUpReleaseTimer->stop();
    m_handsUpHandler->press();
    if (m_handsUpHandler->isRaised()) {
        if (m_handsUpButton)
            m_handsUpButton->playPnga(QStringLiteral(":/gif/images/handsup_animation.pnga"));
        m_handsUpTipLabel->show();
    }
}

void StudentClassBoard::handsUpBtnRelease()
{
    if (!m_handsUpHandler)
        return;
    m_handsUpReleaseTimer->start();
    m_handsUpReleaseCountdown = kHandsUpReleaseSeconds;
    m_handsUpTipLabel->setText(stageTip("handsUpTip")
                               + QStringLiteral(" (%1)").arg(m_handsUpReleaseCountdown));
}

void StudentClassBoard::onHandsUpReleaseTimeout()
{
    if (!m_handsUpHandler) {
        m_handsUpReleaseTimer->stop();
        return;
    }
    if (--m_handsUpReleaseCountdown > 0) {
        m_handsUpTipLabel->setText(stageTip("handsUpTip")
                                   + QStringLiteral(" (%1)").arg(m_handsUpReleaseCountdown));
        return;
    }
    // Lowering the hand announces it, which starts a release count again:
    // the timer stops after it.
    m_handsUpHandler->release();
    if (m_handsUpButton)
        m_handsUpButton->stopPnga();
    m_handsUpTipLabel->hide();
    m_handsUpTipLabel->setText(stageTip("handsUpTip"));
    m_handsUpReleaseTimer->stop();
}

void StudentClassBoard::onHandsUpUpdated(bool up)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onHandsUpUpdated:" << stageFlag(up);
    if (!m_handsUpButton || !m_handsUpButton->isVisible())
        return;
    if (UserManager::soleInstance)
        updateUserState(UserManager::soleInstance->getSelfState());
    if (up) {
        ReportStudentHandsUp(true);
        return;
    }
    handsUpBtnRelease();
    ReportStudentHandsUp(false);
}
