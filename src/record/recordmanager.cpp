#include "recordmanager.h"

#include "adapter/recorderadapter/recordadapter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/recordstatereporter.h"
#include "utils/mac/machelper.h"
#include "view/common/roomaccess.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcRecordManager, "classdesk.recordmanager")

namespace {

// The record server: "recordServerUrl" when the list holds it, else the
// list's first entry; empty when the list is.
QString recordServerFrom(const QString &listText, const QString &preferred)
{
    const QStringList servers = listText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (servers.contains(preferred))
        return preferred;
    return servers.value(0);
}

// The pieces a recording step works with. Each missing one is logged with
// its words and ends the step; the device controller only when asked for.
struct RecordPieces
{
    ClassEntry *entry = nullptr;
    ClassController *controller = nullptr;
    RecordAdapter *adapter = nullptr;
    DeviceController *devices = nullptr;
};

bool findPieces(RecordPieces &pieces, bool needDevices)
{
    pieces.entry = appcontext::currentClass();
    if (!pieces.entry) {
        qCInfo(lcRecordManager) << "getCurrentClass failed.";
        return false;
    }
    pieces.controller = appcontext::classController();
    if (!pieces.controller) {
        qCInfo(lcRecordManager) << "getClassController failed.";
        return false;
    }
    pieces.adapter = RecordAdapter::getRecordAdapter();
    if (!pieces.adapter) {
        qCInfo(lcRecordManager) << "recordAdapter == nullptr.";
        return false;
    }
    pieces.devices = pieces.controller->getDeviceController();
    if (needDevices && !pieces.devices) {
        qCInfo(lcRecordManager) << "deviceController == nullptr.";
        return false;
    }
    return true;
}

bool isLocalRecording(const RecordPieces &pieces)
{
    if (pieces.controller->getRecordMode() == ClassController::RecordLocal)
        return true;
    qCInfo(lcRecordManager) << "recordMode != OBS.";
    return false;
}

} // namespace

QString RecordManager::downscaleFor(int height)
{
    if (height < 769)
        return QStringLiteral("1.0");
    if (height > 1200)
        return QStringLiteral("2.0");
    return QStringLiteral("1.5");
}

RecordManager::RecordManager()
    : SafeSingleton(true)
    , m_reporter(new RecordStateReporter(this))
{
    qCInfo(lcRecordManager) << "RecordManager";
}

RecordManager::~RecordManager()
{
    qCInfo(lcRecordManager) << "~RecordManager";
}

void RecordManager::disconnectAll(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
}

void RecordManager::initialize()
{
    qCInfo(lcRecordManager) << "initialize";
    ClassEntry *entry = appcontext::currentClass();
    if (!entry) {
        qCInfo(lcRecordManager) << "getCurrentClass failed.";
        return;
    }
    ClassController *controller = appcontext::classController();
    if (!controller) {
        qCInfo(lcRecordManager) << "getClassController failed.";
        return;
    }
    if (entry->lessonType == kLessonTypeExperience)
        return;
    if (controller->getRecordMode() != ClassController::RecordLocal) {
        qCInfo(lcRecordManager) << "should-use-obs-record-mode, if not large class";
        return;
    }
    if (m_initialized) {
        qCInfo(lcRecordManager) << "RecordManager::initialize:already init";
    } else {
        qCInfo(lcRecordManager) << "RecordManager::initialize:excute";
        connectClass();
        RecordAdapter::initRecordAdapter();
        m_initialized = true;
    }
    if (RecordAdapter *adapter = RecordAdapter::getRecordAdapter())
        adapter->initialize();
    else
        qCCritical(lcRecordManager) << "RecordManager-initialize-recordAdapter-is-nullptr";
}

void RecordManager::connectClass()
{
    NotificationCenter *hub = NotificationCenter::instance();
    m_classConnections << connect(
            hub, &NotificationCenter::signal_classStarted, this, &RecordManager::classStarted)
                       << connect(hub,
                                  &NotificationCenter::signal_classEnd,
                                  this,
                                  &RecordManager::classEnd)
                       << connect(hub,
                                  &NotificationCenter::signal_classStatusUpdated,
                                  this,
                                  &RecordManager::onClassStatusUpdated)
                       << connect(hub,
                                  &NotificationCenter::signal_aboutToleaveRoom,
                                  this,
                                  &RecordManager::onLeaveRoom)
                       << connect(hub,
                                  &NotificationCenter::signal_recvForceExitNotify,
                                  this,
                                  &RecordManager::onForceExit);
}

void RecordManager::connectRecording()
{
    disconnectAll(m_recordConnections);
    NotificationCenter *hub = NotificationCenter::instance();
    m_recordConnections << connect(
            hub, &NotificationCenter::signal_displayChanged, this, &RecordManager::onDisplayChanged)
                        // A pop-up reports itself while it is being built: it reaches
                        // the recorder once the event in hand is done.
                        << connect(hub,
                                   &NotificationCenter::signal_updateRecordSubWindow,
                                   this,
                                   &RecordManager::onUpdateSubWindow,
                                   Qt::QueuedConnection);
    if (RecordAdapterSignal *events = RecordAdapter::getRecordSignal()) {
        m_recordConnections << connect(events,
                                       &RecordAdapterSignal::signal_recordException,
                                       this,
                                       &RecordManager::onRecordFailed)
                            << connect(events,
                                       &RecordAdapterSignal::signal_recordStarted,
                                       this,
                                       &RecordManager::onRecordStart);
    }
    if (DeviceController *devices = appcontext::classController()->getDeviceController()) {
        m_recordConnections << connect(devices,
                                       &DeviceController::signal_cameraChanged,
                                       this,
                                       &RecordManager::onDeviceChanged)
                            << connect(devices,
                                       &DeviceController::signal_microphoneChanged,
                                       this,
                                       &RecordManager::onDeviceChanged)
                            << connect(devices,
                                       &DeviceController::signal_speakerChanged,
                                       this,
                                       &RecordManager::onDeviceChanged)
                            << connect(devices,
                                       &DeviceController::signal_microphoneMuteChanged,
                                       this,
                                       &RecordManager::onDeviceChanged)
                            << connect(devices,
                                       &DeviceController::signal_audioMuted,
                                       this,
                                       &RecordManager::onDeviceChanged);
    }
    // Only the teacher's board says when the screen share changes the
    // record type.
    const QMetaObject::Connection recordType
            = roomaccess::onRecordTypeChange(this, [this](int type) { onUpdateRecordType(type); });
    if (recordType)
        m_recordConnections << recordType;
}

void RecordManager::destroy()
{
    if (!m_initialized)
        return;
    qCInfo(lcRecordManager) << "destroy";
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    if (adapter) {
        if (adapter->isRecorderStart())
            adapter->stopRecord(true);
        adapter->uninitialize();
    } else {
        qCInfo(lcRecordManager) << "recordAdapter == nullptr.";
    }
    disconnectAll(m_classConnections);
    disconnectAll(m_recordConnections);
    RecordAdapter::destroy();
    m_initialized = false;
}

void RecordManager::classStarted(const ClassEntry *)
{
    qCInfo(lcRecordManager) << "classStarted";
    User *user = appcontext::currentUser();
    if (!user) {
        qCInfo(lcRecordManager) << "user == nullptr.";
        return;
    }
    if (!user->isTeacher())
        return;
    configRecord();
    startRecord();
}

void RecordManager::onClassStatusUpdated(const ClassEntry *classEntry)
{
    qCInfo(lcRecordManager) << "onClassStatusUpdated";
    if (!classEntry) {
        qCInfo(lcRecordManager) << "classEntry == nullptr.";
        return;
    }
    if (classEntry->status == kClassOngoing)
        classStarted(classEntry);
}

QHash<QString, QString> RecordManager::makeRecordConfig()
{
    ClassController *controller = appcontext::classController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    QHash<QString, QString> config;
    if (devices) {
        config.insert(QStringLiteral("PlaybackDevice"),
                      devices->getSpeakerName(devices->currentSpeakerId()));
        config.insert(QStringLiteral("MicDevice"),
                      devices->getMicrophoneName(devices->currentMicrophoneId()));
    }
    const QString servers = appcontext::parameter("recordServerUrls");
    const QString server = recordServerFrom(servers, appcontext::parameter("recordServerUrl"));
    if (!server.isEmpty())
        config.insert(QStringLiteral("RecordServerUrl"), server);
    config.insert(QStringLiteral("RecordServerUrls"), servers);

    const QWidget *window = roomaccess::mainWindow();
    QScreen *screen = window ? QGuiApplication::screenAt(window->geometry().center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int screenIndex = QGuiApplication::screens().indexOf(screen);
    QRect rect = screen ? screen->geometry() : QRect();
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    const int monitor = machelper::getMonitorIndexFromPoint(centre);
    config.insert(QStringLiteral("Monitor"), QString::number(monitor));
    const QSize monitorSize = machelper::getMonitorSize(monitor);
    if (monitorSize.width() > 0 && monitorSize.height() > 0 && rect.size() != monitorSize)
        rect.setSize(monitorSize);
    qCInfo(lcRecordManager).nospace() << "record screenIndex=" << screenIndex << ", rc=" << rect
                                      << ", center=" << rect.center();

    config.insert(QStringLiteral("CaptureRegion"), QStringLiteral("0"));
    const ClassEntry *entry = appcontext::currentClass();
    if (appcontext::isLargeClass() && entry && entry->needLianMai) {
        const User *user = appcontext::currentUser();
        const bool slideOnly = appcontext::parameter("backupMixStream") != QLatin1String("true")
                               || (user && user->isStudent());
        if (slideOnly) {
            config.insert(QStringLiteral("CaptureRegion"), QStringLiteral("1"));
            if (!getSliderFrameRect(rect)) {
                qCInfo(lcRecordManager) << "getSlideFrame failed.";
                return {};
            }
            config.insert(QStringLiteral("CaptureRegionX"), QString::number(rect.left()));
            config.insert(QStringLiteral("CaptureRegionY"), QString::number(rect.top()));
        }
    }
    config.insert(QStringLiteral("BaseX"), QString::number(rect.left()));
    config.insert(QStringLiteral("BaseY"), QString::number(rect.top()));
    config.insert(QStringLiteral("BaseWidth"), QString::number(rect.width()));
    config.insert(QStringLiteral("BaseHeight"), QString::number(rect.height()));
    const bool sharing = controller && controller->isScreenSharing();
    config.insert(QStringLiteral("RecordType"),
                  sharing ? QStringLiteral("0") : QStringLiteral("1"));
    config.insert(QStringLiteral("Downscale"), downscaleFor(rect.height()));
    if (controller) {
        config.insert(QStringLiteral("RecordVideoBitrate"),
                      QString::number(controller->getRecordBitrate()));
        config.insert(QStringLiteral("RecordFPS"), QString::number(controller->getRecordFps()));
    }
    return config;
}

void RecordManager::configRecord()
{
    qCInfo(lcRecordManager) << "configRecord";
    RecordPieces pieces;
    if (!findPieces(pieces, false) || !isLocalRecording(pieces))
        return;
    const QHash<QString, QString> config = makeRecordConfig();
    if (config.isEmpty())
        return;
    qCInfo(lcRecordManager) << config;
    pieces.adapter->config(config);
}

void RecordManager::startRecord()
{
    qCInfo(lcRecordManager) << "startRecord";
    RecordPieces pieces;
    if (!findPieces(pieces, true) || pieces.entry->lessonType == kLessonTypeExperience)
        return;
    if (pieces.entry->status != kClassOngoing) {
        qCInfo(lcRecordManager) << "classStatus != CLASS_ONGOING.";
        return;
    }
    if (!isLocalRecording(pieces))
        return;
    connectRecording();
    m_reporter->startRecordReset();
    m_reporter->startRecord(pieces.controller->getRecordMode());
    pieces.adapter->enableMicRecord(pieces.devices->isAudioEnabled());
    pieces.adapter->startRecord(pieces.controller->getIdentifier(),
                                pieces.controller->enableServerRecord());
}

void RecordManager::stopRecord()
{
    ClassEntry *entry = appcontext::currentClass();
    if (!entry || entry->lessonType == kLessonTypeExperience)
        return;
    qCInfo(lcRecordManager) << "stopRecord";
    RecordPieces pieces;
    if (!findPieces(pieces, true))
        return;
    disconnectAll(m_recordConnections);
    if (pieces.adapter->isRecroding()) {
        pieces.adapter->stopRecord(true);
        m_reporter->stopRecord();
    } else if (pieces.adapter->isRecorderStart()) {
        pieces.adapter->stopRecord(true);
    }
}

void RecordManager::updateRecord()
{
    if (!m_initialized)
        return;
    qCInfo(lcRecordManager) << "updateRecord";
    RecordPieces pieces;
    if (!findPieces(pieces, true))
        return;
    DeviceController *devices = pieces.devices;
    pieces.adapter->setRecordMicrophone(devices->getMicrophoneName(devices->currentMicrophoneId()));
    pieces.adapter->setRecordSpeaker(devices->getSpeakerName(devices->currentSpeakerId()));
    if (pieces.entry->status == kClassOngoing)
        pieces.adapter->targetWindowResized();
    if (pieces.controller->getRecordMode() == ClassController::RecordLocal)
        pieces.adapter->enableMicRecord(devices->isAudioEnabled());
}

QWidget *RecordManager::getSliderFrame() const
{
    qCInfo(lcRecordManager) << "getSliderFrame";
    if (!roomaccess::classRoomPage()) {
        qCInfo(lcRecordManager) << "classRoomPage == nullptr.";
        return nullptr;
    }
    QWidget *frame = roomaccess::slideFrame();
    if (!frame)
        qCInfo(lcRecordManager) << "sliderFrame == nullptr.";
    return frame;
}

bool RecordManager::getSliderFrameRect(QRect &rect) const
{
    qCInfo(lcRecordManager) << "getSliderFrameRect";
    QWidget *frame = getSliderFrame();
    if (!frame) {
        qCInfo(lcRecordManager) << "sliderFrame == nullptr.";
        return false;
    }
    rect = QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    return true;
}

void RecordManager::classEnd(const ClassEntry *)
{
    qCInfo(lcRecordManager) << "classEnd";
    stopRecord();
}

void RecordManager::onLeaveRoom(const ClassEntry *classEntry, eLeaveFrom)
{
    qCInfo(lcRecordManager) << "onLeaveRoom";
    if (!classEntry) {
        qCInfo(lcRecordManager) << "classEntry == nullptr.";
        return;
    }
    stopRecord();
}

void RecordManager::onForceExit()
{
    qCInfo(lcRecordManager) << "onForceExit";
    stopRecord();
}

void RecordManager::onDeviceChanged()
{
    qCInfo(lcRecordManager) << "onDeviceChanged";
    updateRecord();
}

void RecordManager::onDisplayChanged()
{
    qCInfo(lcRecordManager) << "onDisplayChanged";
    ClassEntry *entry = appcontext::currentClass();
    if (!entry || entry->status != kClassOngoing) {
        qCInfo(lcRecordManager) << "RecordManager::onDisplayChanged:class not ongoing";
        return;
    }
    if (!RecordAdapter::getRecordAdapter()) {
        qCInfo(lcRecordManager) << "recordAdapter == nullptr.";
        return;
    }
    stopRecord();
}

void RecordManager::onRecordStart(ClassController::RecordMode mode)
{
    qCInfo(lcRecordManager) << "RecordManager::onRecordStart";
    m_reporter->onRecordStart(mode);
}

void RecordManager::onRecordFailed(int code, const QString &errorMsg)
{
    qCInfo(lcRecordManager) << "onRecordFailed";
    m_reporter->onRecordError(code, errorMsg);
    stopRecord();
    RecordPieces pieces;
    if (!findPieces(pieces, false) || !isLocalRecording(pieces))
        return;
    if (!RecordAdapter::changeToBackup())
        pieces.adapter->uninitialize();
}

void RecordManager::onUpdateRecordType(int type)
{
    if (!m_initialized)
        return;
    qCInfo(lcRecordManager) << "onUpdateRecordType";
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    if (!adapter) {
        qCInfo(lcRecordManager) << "recordAdapter == nullptr.";
        return;
    }
    if (type != adapter->getRecordType())
        adapter->setRecordType(type);
}

void RecordManager::onUpdateSubWindow(qulonglong winId, bool isAdd)
{
    if (!m_initialized)
        return;
    qCInfo(lcRecordManager) << "onUpdateSubWindow";
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    if (!adapter) {
        qCInfo(lcRecordManager) << "recordAdapter == nullptr.";
        return;
    }
    if (adapter->getRecordType() == 1)
        adapter->updateSubWindow(winId, isAdd);
}
