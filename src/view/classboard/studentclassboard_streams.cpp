#include "view/classboard/studentclassboard.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/largeclasslinemanager.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/upplatformlistmanager.h"
#include "model/classentry.h"
#include "report/modules/reportavkeyevent.h"
#include "utils/democontroller/democontroller.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>

/*
 * The student's side of the class's streams: the teacher's engine, which a
 * joining teacher's message may change, the teacher's large-class CDN
 * stream (announced, played, removed) or, for a co-host, the teacher's room
 * streams, and the playback lines the CDN stream runs on, with the toasts
 * that tell the student about line changes and playback trouble.
 */

namespace {

const int kLineToastMs = 3000;
const char kStreamsLargeClassStreamAddedKey[] = "largeClassStreamAdded";
const char kStreamsFirstFrameKey[] = "firstVideoFrameDecoded";
const char kStreamsNetworkErrorToast[] = "largeClassPlayError_Network";
const char kStreamsNoStreamToast[] = "largeClassPlayError_NoStream";
const char kLineOverTimesToast[] = "changeLineOverTimes";

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Closes the toast of id when one is open and forgets it.
void closeOpenToast(int &id)
{
    if (id > 0)
        closeToast(id);
    id = 0;
}

} // namespace

void StudentClassBoard::streamAdded(const QString &announcement)
{
    if (isSimulateStudent())
        return;
    const QJsonObject message = parsed(announcement);
    const bool fromTeacher
            = message.value(QLatin1String("actorType")).toString() == QLatin1String("teacher");
    if (!appcontext::isLargeClass() || !fromTeacher) {
        ClassBoard::streamAdded(announcement);
        if (fromTeacher && ClientContext::clientContext)
            ClientContext::clientContext->newScreenshareFlag
                    = message.value(QLatin1String("newScreenShare")).toString().toInt() != 0;
        return;
    }
    const QString cdnUrl = message.value(QLatin1String("streamUrl")).toString();
    const QString screenUrl = message.value(QLatin1String("screenStreamUrl")).toString();
    const QString cameraUrl = message.value(QLatin1String("teacherStreamUrl")).toString();
    const bool firstAnnouncement = m_largeClassStreamJson.isEmpty();
    const bool coHosting = m_classController && m_classController->isLianMai();
    if (firstAnnouncement) {
        if (m_classController)
            m_classController->setLargeClassPlayUrl(cdnUrl);
        ClassBoard::streamAdded(announcement);
    } else if (!coHosting) {
        // The stream already plays: only its address may have moved.
        if (m_classController)
            m_classController->setLargeClassPlayUrl(cdnUrl);
        // Announced before it ran, it may have been given up on by its
        // player: until its first picture, each announcement plays it again.
        if (m_contentStateKey != QLatin1String(kStreamsFirstFrameKey))
            onLargeClassStreamRepushed(cdnUrl);
    } else {
        followTeacherAsCoHost(message, cameraUrl, screenUrl);
    }
    if (!coHosting && m_largeClassActorNameLabel) {
        m_largeClassActorNameLabel->setText(message.value(QLatin1String("actorName")).toString());
        m_largeClassActorNameLabel->show();
    }
    m_teacherScreenStreamUrl = screenUrl;
    m_teacherCameraStreamUrl = cameraUrl;
    if (firstAnnouncement) {
        m_contentStateKey = QLatin1String(kStreamsLargeClassStreamAddedKey);
        unmaskContentFrame();
    }
    m_largeClassStreamJson = announcement;
}

// A co-host sees the teacher's room streams rather than the CDN stream: the
// camera through the teacher's seat in the core area, or the shared screen
// played on its own.
void StudentClassBoard::followTeacherAsCoHost(const QJsonObject &message,
                                              const QString &cameraUrl,
                                              const QString &screenUrl)
{
    const QString actorId = message.value(QLatin1String("actorId")).toString();
    if (!cameraUrl.isEmpty() && screenUrl.isEmpty()) {
        const PreviewVideoHolder *seat
                = m_actorsPreviewFrame ? m_actorsPreviewFrame->getActorPreview(
                          actorId, StreamType(StreamType_Video | StreamType_Audio))
                                       : nullptr;
        if (seat)
            changePreviewToCoreVideo(seat);
        if (!m_teacherScreenStreamUrl.isEmpty())
            doRemoveStream(m_teacherScreenStreamUrl);
        if (m_classController)
            m_classController->setLargeClassPlayUrl(cameraUrl);
    } else if (!screenUrl.isEmpty() && m_teacherScreenStreamUrl.isEmpty()) {
        changeCoreVideoToPreview(nullptr);
        doAddStream(message.value(QLatin1String("roomId")).toString(),
                    actorId,
                    message.value(QLatin1String("actorName")).toString(),
                    message.value(QLatin1String("actorType")).toString(),
                    screenUrl,
                    StreamType_Screen,
                    StreamPlayMode_Main,
                    message.value(QLatin1String("streamService")).toString(),
                    message.value(QLatin1String("teacherstreamfillmode")).toVariant().toInt());
        if (m_classController)
            m_classController->setLargeClassPlayUrl(screenUrl);
    }
}

void StudentClassBoard::postStreamAdded(PlayerEntry *entry)
{
    ClassBoard::postStreamAdded(entry);
    if (!entry || entry->playMode == StreamPlayMode_None)
        return;
    const User *user = entry->user;
    if (user && user->isTeacher() && getCurrentClassStatus() == 2)
        unmaskContentFrame();
    StreamSession *stream = StreamContext::streamSession;
    // A seat on stage may float over the teacher's slide: ask where.
    if (entry->playMode == StreamPlayMode_Seat && !appcontext::isLargeClass()
        && !m_teacherId.isEmpty() && m_upplatformListManager && user
        && m_upplatformListManager->isUpPlatForm(user->id) && stream)
        stream->requestStreamGeometry(user->id, entry->streamType, entry->streamUrl, m_teacherId);
}

void StudentClassBoard::onChangeStreamCDN(const QString &foreCdnUrl, const QString &cdnUrl)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onChangeStreamCDN:" << cdnUrl;
    if (!appcontext::isLargeClass())
        return;
    maskLargeClassContentFrame(QStringLiteral("chaningStreamServiceHint"), false);
    LargeClassLineManager *lines = LargeClassLineManager::soleInstance;
    if (lines)
        lines->manualChangeLine(cdnUrl);
    if (ClientContext *context = ClientContext::clientContext)
        context->localData.insert(QStringLiteral("lastPlayCdnForLargeClass"), cdnUrl);
    if (lines)
        ReportAVKeyEvent::reportChangeLiveLine(
                QString::number(lines->getLineSupplierBySrcUrl(foreCdnUrl)),
                QString::number(lines->getLineSupplierBySrcUrl(cdnUrl)));
    m_largeClassLineSwitching = true;
    closeOpenToast(m_lineSwitchToastId);
    m_lineSwitchToastId = toastTip(QStringLiteral("changeLineStart"), kLineToastMs);
}

void StudentClassBoard::streamRemoved(const QString &text)
{
    if (isSimulateStudent())
        return;
    ClassBoard::streamRemoved(text);
    if (!appcontext::isLargeClass() || m_largeClassStreamJson.isEmpty())
        return;
    const QString removed = parsed(text).value(QLatin1String("streamUrl")).toString();
    const QString stored
            = parsed(m_largeClassStreamJson).value(QLatin1String("streamUrl")).toString();
    if (removed != stored)
        return;
    if (m_classController && m_classController->isLianMai())
        stopLianMai(m_teacherScreenStreamUrl, m_teacherCameraStreamUrl);
    m_largeClassStreamJson.clear();
    m_teacherScreenStreamUrl.clear();
    m_teacherCameraStreamUrl.clear();
    if (m_classController)
        m_classController->setLargeClassPlayUrl(QString());
    closeOpenToast(m_lineSwitchToastId);
    closeOpenToast(m_playStatusToastId);
    m_largeClassLineSwitching = false;
    if (LargeClassLineManager *lines = LargeClassLineManager::soleInstance)
        lines->reset();
}

bool StudentClassBoard::followTeacherStreamService(const QString &joinText)
{
    const int status = getCurrentClassStatus();
    if ((status != 1 && status != 2) || appcontext::isLargeClass())
        return false;
    const QString service = parsed(joinText).value(QLatin1String("streamService")).toString();
    const QString running = ClientContext::clientContext
                                    ? ClientContext::clientContext->streamService
                                    : QString();
    if (service.isEmpty() || service == running)
        return false;
    ReportAVKeyEvent::reportChangeLiveLine(running, service);
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::userJoined: change stream service to:" << service;
    // Nothing more is handled on the engine being left.
    if (ImSession *session = ImSession::imSession)
        session->stopReceiving();
    // The switch runs off the message handler's stack.
    const QString teacherId = m_teacherId;
    QTimer::singleShot(
            1, this, [this, teacherId, service] { onStreamServiceChanged(teacherId, service); });
    return true;
}

void StudentClassBoard::onLargeClassPlayStatus(int statusCode, int currentLineIndex)
{
    Q_UNUSED(currentLineIndex)
    qCInfo(lcClassBoard) << "StudentClassBoard::onLargeClassPlayStatus:" << statusCode;
    switch (statusCode) {
    case 1: // an automatic line change started
        m_largeClassLineSwitching = true;
        closeOpenToast(m_lineSwitchToastId);
        m_lineSwitchToastId = toastTip(QStringLiteral("autoChangeLineStart"), kLineToastMs);
        break;
    case 2:
        toastTip(QStringLiteral("seriousBuffer"), kLineToastMs);
        break;
    case 3:
        toastManualCloseTip(QLatin1String(kLineOverTimesToast), true);
        break;
    case 5:
        closeOpenToast(m_playStatusToastId);
        m_playStatusToastId = toastTip(QStringLiteral("changTtips"), kLineToastMs);
        break;
    case 6:
        closeOpenToast(m_playStatusToastId);
        break;
    case 7:
        toastManualCloseTip(QLatin1String(kLineOverTimesToast), false);
        break;
    case 8: // the line change finished
        m_largeClassLineSwitching = false;
        closeOpenToast(m_lineSwitchToastId);
        break;
    default:
        break;
    }
}

void StudentClassBoard::onLargeClassPlayError(int errorCode)
{
    qCInfo(lcClassBoard) << "StudentClassBoard::onLargeClassPlayError:" << errorCode;
    switch (errorCode) {
    case 0: // playing well again
        toastManualCloseTip(QLatin1String(kStreamsNetworkErrorToast), false);
        toastManualCloseTip(QLatin1String(kStreamsNoStreamToast), false);
        if (m_contentStateKey == QLatin1String(kStreamsLargeClassStreamAddedKey)) {
            m_contentStateKey = QLatin1String(kStreamsFirstFrameKey);
            unmaskContentFrame();
        }
        break;
    case 1:
        toastManualCloseTip(QLatin1String(kStreamsNetworkErrorToast), true);
        break;
    case 2:
        toastManualCloseTip(QLatin1String(kStreamsNoStreamToast), true);
        break;
    default:
        break;
    }
}

void StudentClassBoard::onFirstVideoFrameDecoded(const QString &streamUrl)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onFirstVideoFrameDecoded:" << streamUrl;
    if (!appcontext::isLargeClass())
        return;
    onLargeClassPlayError(0);
    m_contentStateKey = QLatin1String(kStreamsFirstFrameKey);
    unmaskContentFrame();
}

void StudentClassBoard::onLargeClassStreamRepushed(const QString &streamUrl)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onLargeClassStreamRepushed:" << streamUrl;
    // A repushed stream restarts its player rather than rebuilding the entry.
    PlayerEntry *entry = findPlayerEntry(streamUrl);
    if (!entry || !entry->player)
        return;
    entry->player->stop();
    entry->player->play();
}

void StudentClassBoard::slot_onMainStreamStatus(const QString &streamUrl, const QString &status)
{
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::slot_onMainStreamStatus:" << streamUrl << status;
}
