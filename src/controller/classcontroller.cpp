#include "classcontroller.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/commandcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "profile.h"

#include <QStringList>

#include <algorithm>

namespace {

const QSize kDefaultSeatResolution(320, 240);

// Class settings are integers in base 10; any other text counts as 0.
int parsedOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// A set value at or below 0 falls back, as an unset one does.
int positiveOr(const QString &text, int fallback)
{
    if (text.isEmpty())
        return fallback;
    const int value = parsedOrZero(text);
    return value > 0 ? value : fallback;
}

// "width*height" as two integers; false unless the text splits into exactly two
// parts at the asterisk.
bool splitResolution(const QString &text, QSize *size)
{
    const QStringList parts = text.split(QLatin1Char('*'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    *size = QSize(parsedOrZero(parts[0]), parsedOrZero(parts[1]));
    return true;
}

// The first of the keys whose setting is not empty.
QString firstSetParameter(const char *key, const char *fallbackKey)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return QString();
    const QString value = context->getParameter(QLatin1String(key));
    return value.isEmpty() ? context->getParameter(QLatin1String(fallbackKey)) : value;
}

QString classControllerStreamIdOf(const QString &identifier, int number)
{
    return QStringLiteral("%1_%2").arg(identifier, QString::number(number));
}

} // namespace

ClassController::ClassController(QObject *parent)
    : QObject(parent)
    , m_deviceController(new DeviceController)
    , m_commandController(new CommandController(this))
{
    m_deviceController->setParent(this);
    // The small-class groups show a group muted when all its members are.
    SmallClassGroupManager::instance()->setAudioMutedQuery(
            [devices = QPointer<DeviceController>(m_deviceController)](const QString &userId) {
                return devices && devices->isAudioMuted(userId);
            });
}

ClassController::~ClassController() = default;

void ClassController::onEnterRoom()
{
    m_deviceController->enterClassRoom(true);
}

void ClassController::onLeaveRoom()
{
    m_deviceController->enterClassRoom(false);
}

void ClassController::onUserJoin(QString, const QString &, const QString &) {}

void ClassController::onUserJoinAck(QString, const QString &, const QString &) {}

void ClassController::onSyncState(const QString &) {}

bool ClassController::useOnlineDocument()
{
    return true;
}

bool ClassController::useOnlineDocumentMouse()
{
    return useOnlineDocument() && appMode() != AppModeIBL;
}

bool ClassController::publicDocumentByVideo()
{
    return false;
}

bool ClassController::publishVideoOnAuthorized()
{
    return false;
}

bool ClassController::needScribble()
{
    return Profile::instance()->getString(QStringLiteral("control.scribble"),
                                          QStringLiteral("disabled"))
           == QLatin1String("enabled");
}

bool ClassController::canScribble()
{
    return needScribble();
}

bool ClassController::isStrongIntractive()
{
    return appMode() != AppModeIBL && appMode() != AppModeLargeClass;
}

bool ClassController::showCameraClosedHint()
{
    return true;
}

bool ClassController::enableRecord()
{
    return enableClientRecord() || enableServerRecord();
}

bool ClassController::enableServerRecord()
{
    return false;
}

bool ClassController::enableClientRecord()
{
    return false;
}

bool ClassController::isAllAudioMuted()
{
    return false;
}

int ClassController::getRecordState()
{
    const QLatin1String on("true");
    if (parameter(QStringLiteral("enableServerRecord")) == on)
        return 1;
    if (parameter(QStringLiteral("enableClientRecord")) == on)
        return 2;
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentUser && context->currentUser->isTeacher())
        return 0;
    return parameter(QStringLiteral("enableStudentRecord")) == on ? 2 : 0;
}

void ClassController::bindClassEntry(ClassEntry *entry)
{
    m_classEntry = entry;
}

ClassEntry *ClassController::getClassEntry() const
{
    return m_classEntry;
}

QString ClassController::getCameraPublishUrl() const
{
    if (!StreamContext::streamContext)
        return QString();
    const bool toBackupMix = appMode() == AppModeLargeClass && backupMixStreamOn();
    const int type = toBackupMix ? StreamType_Video : StreamType_Video | StreamType_Audio;
    return StreamContext::getStreamPublishUrl(getIdentifier(), StreamType(type));
}

QString ClassController::getScreenPublishUrl() const
{
    if (!StreamContext::streamContext)
        return QString();
    const bool toBackupMix = appMode() == AppModeLargeClass && backupMixStreamOn();
    const int type = toBackupMix ? StreamType_Screen : StreamType_Screen | StreamType_Audio;
    return StreamContext::getStreamPublishUrl(getIdentifier(), StreamType(type));
}

QString ClassController::getLargeClassCameraUrl()
{
    return QString();
}

QString ClassController::getLargeClassScreenUrl()
{
    return QString();
}

QString ClassController::getLargeClassPlayUrl()
{
    return QString();
}

QString ClassController::getLargeClassMixStreamId() const
{
    return classControllerStreamIdOf(getIdentifier(), 7);
}

QString ClassController::getLargeClassScreenStreamId() const
{
    return classControllerStreamIdOf(getIdentifier(), 4);
}

QString ClassController::getLargeClassCameraStreamId() const
{
    return classControllerStreamIdOf(getIdentifier(), 1);
}

QString ClassController::getLargeClassH5MixStreamId() const
{
    if (parameter(QStringLiteral("largeClassH5MixStream")) != QLatin1String("enabled"))
        return QString();
    // The backup mix already serves the web viewers of a large class.
    if (appMode() == AppModeLargeClass && backupMixStreamOn()
        && parameter(QStringLiteral("largeClassMixStream")) != QLatin1String("disabled"))
        return QString();
    return classControllerStreamIdOf(getIdentifier(), 5);
}

void ClassController::setLargeClassPlayUrl(const QString &) {}

void ClassController::setLargeClassCameraUrl(const QString &) {}

void ClassController::setLargeClassScreenUrl(const QString &) {}

void ClassController::setScreenSharing(bool sharing)
{
    m_screenSharing = sharing;
}

void ClassController::setShareComputerSound(bool share)
{
    m_shareComputerSound = share;
}

bool ClassController::isShareComputerSound()
{
    return m_shareComputerSound;
}

void ClassController::setLianMai(bool onStage)
{
    m_lianMai = onStage;
}

int ClassController::getMaxAuthorizeNum()
{
    bool ok = false;
    const int number = parameter(QStringLiteral("maxAuthNumber")).toInt(&ok);
    return ok ? number : 8;
}

void ClassController::reset()
{
    m_roomState = RoomNone;
    m_screenSharing = false;
    m_shareComputerSound = false;
    m_teacherJoined = false;
    m_lianMai = false;
    m_streamTalkEnabled = false;
    m_changingStreamSdk = false;
    m_gatherMode = false;
}

void ClassController::setGatherMode(bool on)
{
    m_gatherMode = on;
}

bool ClassController::isGatherMode()
{
    return m_gatherMode;
}

void ClassController::setAutoReward(bool on)
{
    m_autoReward = on;
}

bool ClassController::isAutoReward()
{
    return m_autoReward;
}

int ClassController::getVideorRotation()
{
    const QString key
            = QStringLiteral("setup_camera_rotation_") + m_deviceController->currentCameraId();
    return parsedOrZero(StateLocalSaver::getDataBindUser(key));
}

bool ClassController::getBeauty()
{
    return StateLocalSaver::getDataBindUser(QStringLiteral("setup_beauty_on"))
           == QLatin1String("true");
}

QString ClassController::getIdentifier() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return QString();
    const QString classId = context->currentClass ? context->currentClass->getClassId() : QString();
    const QString userId = context->currentUser ? context->currentUser->id : QString();
    return QStringLiteral("%1_%2_%3").arg(context->appId, classId, userId);
}

int ClassController::getRecordBitrate() const
{
    const QString text = parameter(QStringLiteral("RecordVideoBitrate"));
    return text.isEmpty() ? 400 : std::clamp(parsedOrZero(text), 160, 2000);
}

int ClassController::getRecordFps() const
{
    const QString text = parameter(QStringLiteral("RecordFPS"));
    return text.isEmpty() ? 15 : std::clamp(parsedOrZero(text), 5, 30);
}

int ClassController::getPrimaryCaptureBitrate() const
{
    const int bitrate = positiveOr(parameter(QStringLiteral("captureBitrate")), 320000);
    return std::clamp(bitrate, 16000, 2000000);
}

int ClassController::getPrimaryCaptureFps() const
{
    return std::min(positiveOr(parameter(QStringLiteral("captureFps")), 25), 60);
}

QSize ClassController::getPreviewResolution() const
{
    QSize size;
    if (!splitResolution(parameter(QStringLiteral("seatResolution")), &size) || size.width() < 1
        || size.height() < 1)
        return kDefaultSeatResolution;
    return size;
}

int ClassController::getPreviewCaptureBitrate() const
{
    const int bitrate = positiveOr(parameter(QStringLiteral("seatCaptureBitrate")), 100000);
    return std::clamp(bitrate, 16000, 2000000);
}

int ClassController::getPreviewCaptureFps() const
{
    return std::min(positiveOr(parameter(QStringLiteral("seatFps")), 25), 60);
}

QSize ClassController::getScreenShareCaptureMaxResolution() const
{
    // A zero height counts as unset; a negative one is bounded like any other.
    const QString text = parameter(QStringLiteral("screenMaxEncodedResolution"));
    const int parsed = parsedOrZero(text);
    const int height = std::clamp(parsed == 0 ? 720 : parsed, 360, 1080);
    return QSize(int(height / 9.0 * 16), height);
}

int ClassController::getScreenShareCaptureBitrate() const
{
    const int bitrate
            = positiveOr(firstSetParameter("screenShareBitrate", "captureBitrate"), 800000);
    return std::clamp(bitrate, 200000, 4000000);
}

int ClassController::getScreenShareCaptureFps() const
{
    return std::clamp(positiveOr(firstSetParameter("screenCaptureFps", "captureFps"), 15), 5, 30);
}

QSize ClassController::getOnStageResolution() const
{
    QSize size;
    return splitResolution(parameter(QStringLiteral("previewResolution")), &size)
                   ? size
                   : kDefaultSeatResolution;
}

int ClassController::getOnStageCaptureBitrate() const
{
    const QString text = parameter(QStringLiteral("previewCaptureBitrate"));
    return text.isEmpty() ? getPreviewCaptureBitrate() : parsedOrZero(text);
}

int ClassController::getOnStageCaptureFps() const
{
    const QString text = parameter(QStringLiteral("previewCaptureFps"));
    return text.isEmpty() ? getPreviewCaptureFps() : parsedOrZero(text);
}

QString ClassController::parameter(const QString &key)
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->getParameter(key) : QString();
}

int ClassController::appMode()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->appMode : AppMode1vs1;
}

bool ClassController::currentUserIsStudent()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isStudent();
}

bool ClassController::backupMixStreamOn()
{
    return parameter(QStringLiteral("backupMixStream")) == QLatin1String("true");
}
