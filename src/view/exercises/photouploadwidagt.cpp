#include "view/exercises/photouploadwidagt.h"

#include "adapter/captureadapter.h"
#include "adapter/streamcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "controller/viewlayercontroller.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "setup/qssloader.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisesmanager.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcPhotoUpload, "classdesk.view.exercises.photo")

int g_snapshotWaitMs = 3000;

// Room the preview leaves around it: the side margins, and the title, the
// gap below the picture, the button bar and the two lines.
constexpr int kWidthAround = 166;
constexpr int kHeightAround = 184;

QString currentCameraId()
{
    const DeviceController *devices = appcontext::deviceController();
    return devices ? devices->currentCameraId() : QString();
}

QString photouploadwidagtText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

void sendMetric(const QString &event)
{
    MetricpostManager::instance()->metricpost(event);
}

} // namespace

photoUploadVideoShow::photoUploadVideoShow(QWidget *parent)
    : QLabel(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Opaque, so that the style sheet's black shows until the camera's
    // picture comes and round a picture of another shape: a translucent
    // window paints no background.
}

photoUploadWidagt::photoUploadWidagt(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("photoUploadWidagt"));
    // The style sheet paints the widget's own background.
    setAttribute(Qt::WA_StyledBackground);
    initUi();
    setStyleSheet(
            QSSLoader::instance()->loadQss(QStringLiteral(":/qss/scripts/exercisesview.qss")));
    connect(this,
            &photoUploadWidagt::signal_startShowVideo,
            this,
            &photoUploadWidagt::slot_startShowVideo,
            Qt::QueuedConnection);
    // Repeating, so it still runs when its time-out enters the picture path;
    // that path stops it.
    photoTimer = new QTimer(this);
    connect(photoTimer, &QTimer::timeout, this, &photoUploadWidagt::slot_makePhotoTimeOut);
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_snapshot,
            this,
            &photoUploadWidagt::slot_snapShot);
}

photoUploadWidagt::~photoUploadWidagt()
{
    Q_EMIT ExercisesManager::instance()->signal_primaryCameraResolution(0, 0);
    if (StreamContext::streamContext)
        StreamContext::stopDeviceTest();
}

int photoUploadWidagt::snapshotWaitMs()
{
    return g_snapshotWaitMs;
}

void photoUploadWidagt::setSnapshotWaitMs(int milliseconds)
{
    g_snapshotWaitMs = milliseconds;
}

QString photoUploadWidagt::snapshotPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder + QLatin1String("/snapShot.png");
}

QPushButton *photoUploadWidagt::createButton(const QString &objectName, const QString &textKey)
{
    auto *button = new QPushButton(photouploadwidagtText(textKey), this);
    button->setObjectName(objectName);
    button->setFixedSize(130, 40);
    return button;
}

void photoUploadWidagt::initUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // The preview is sized from the widget (resizeShowVideo); letting the
    // layout grow the widget to fit it would feed back into ever larger sizes.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    topLine = new QLabel(this);
    topLine->setFixedHeight(1);
    bottomLine = new QLabel(this);
    bottomLine->setFixedHeight(1);

    auto *content = new QVBoxLayout;
    content->setSpacing(0);
    content->setContentsMargins(80, 0, 80, 0);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("photoUploadWidagt_title"));
    title->setFixedHeight(60);
    title->setWordWrap(true);
    picture = new QLabel(this);
    video = new photoUploadVideoShow(this);
    video->setObjectName(QStringLiteral("photoUploadWidagt_pic"));
    auto *gap = new QWidget(this);
    gap->setFixedHeight(60);
    content->addWidget(title);
    content->addWidget(picture, 0, Qt::AlignCenter);
    content->addWidget(gap);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("photoUploadWidagt_bottomwidget"));
    bar->setFixedHeight(64);
    auto *buttons = new QHBoxLayout(bar);
    buttons->setSpacing(16);
    buttons->setContentsMargins(0, 0, 0, 0);
    startBtn = createButton(QStringLiteral("photoUploadWidagt_start"),
                            QStringLiteral("exercises_makephoto_start"));
    startBtn->setFont(QFont(QStringLiteral("PingFangSC-Medium,PingFang SC"), 14));
    redoBtn = createButton(QStringLiteral("photoUploadWidagt_redo"),
                           QStringLiteral("exercises_makephoto_redo"));
    okBtn = createButton(QStringLiteral("photoUploadWidagt_ok"),
                         QStringLiteral("exercises_makephoto_ok"));
    buttons->addStretch();
    buttons->addWidget(startBtn);
    buttons->addWidget(redoBtn);
    buttons->addWidget(okBtn);
    buttons->addStretch();
    connect(startBtn, &QPushButton::clicked, this, &photoUploadWidagt::slot_startClicked);
    connect(redoBtn, &QPushButton::clicked, this, &photoUploadWidagt::slot_redoclicked);
    connect(okBtn, &QPushButton::clicked, this, &photoUploadWidagt::slot_okclicked);

    outer->addWidget(topLine);
    outer->addLayout(content);
    outer->addWidget(bottomLine);
    outer->addWidget(bar);

    redoBtn->hide();
    okBtn->hide();
    setTitle(QStringLiteral("exercises_makephoto_lable"), Qt::AlignCenter);
}

void photoUploadWidagt::setTitle(const QString &textKey, Qt::Alignment alignment)
{
    title->setText(photouploadwidagtText(textKey));
    title->setAlignment(alignment);
}

// --- window levels ---------------------------------------------------------------------

void photoUploadWidagt::setWindowLevel(int level)
{
    if (level > 0)
        windowLevel = level;
    ViewLayerController::setWindowLayerForMac(this, windowLevel);
    ViewLayerController::setWindowLayerForMac(video, windowLevel + 1);
    qCDebug(lcPhotoUpload) << "photoUploadWidagt::setWindowLevel" << windowLevel << windowLevel + 1;
}

void photoUploadWidagt::claerindowLevel()
{
    ViewLayerController::setWindowLayerForMac(this, 0);
    ViewLayerController::setWindowLayerForMac(video, 0);
}

// --- preview ---------------------------------------------------------------------------

QSize photoUploadWidagt::previewSize(const QSize &widgetSize)
{
    const int width = widgetSize.width() - kWidthAround;
    const int height = widgetSize.height() - kHeightAround;
    if (height > 0 && double(width) / height > 1.0)
        return QSize(int(4.0 * height / 3), height);
    return QSize(width, int(3.0 * width * 0.25));
}

void photoUploadWidagt::resizeShowVideo()
{
    if (!picture || !video)
        return;
    const QSize size = previewSize(this->size());
    picture->setFixedSize(size);
    video->setFixedSize(size);
    qCDebug(lcPhotoUpload) << "resizeShowVideo" << size << "line=" << __LINE__;
}

void photoUploadWidagt::moveShowVideo()
{
    if (picture && video)
        video->move(picture->mapToGlobal(QPoint(0, 0)));
}

void photoUploadWidagt::showLivePreview()
{
    video->show();
    moveShowVideo();
    picture->clear();
    video->clear();
}

void photoUploadWidagt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Q_EMIT signal_startShowVideo(true);
}

void photoUploadWidagt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeShowVideo();
    showLivePreview();
}

void photoUploadWidagt::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    resizeShowVideo();
    moveShowVideo();
}

void photoUploadWidagt::slot_startShowVideo(bool firstStep)
{
    if (firstStep) {
        showLivePreview();
        Q_EMIT signal_startShowVideo(false);
        return;
    }
    DeviceController *devices = appcontext::deviceController();
    if (devices)
        devices->refreshDevices();
    StreamContext::stopDeviceTest();
    StreamContext::testInputDevices(QString(), currentCameraId(), nullptr);
    if (CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter())
        camera->enableVideo(true);
    Q_EMIT ExercisesManager::instance()->signal_primaryCameraResolution(video->width(),
                                                                        video->height());
    if (devices)
        connect(devices,
                &DeviceController::signal_deviceStateChanged,
                this,
                &photoUploadWidagt::slot_streamDeviceStateChanged,
                Qt::UniqueConnection);
    startCameraTest();
}

void photoUploadWidagt::slot_streamDeviceStateChanged(StreamDeviceType,
                                                      QString,
                                                      StreamDeviceWorkingState)
{
    startCameraTest();
}

void photoUploadWidagt::startCameraTest()
{
    const QString camera = currentCameraId();
    StreamContext::testInputDevices(QString(), camera, video);
    if (camera.isEmpty())
        setTitle(QStringLiteral("novideodevice"), Qt::AlignLeft | Qt::AlignVCenter);
}

// --- the picture -----------------------------------------------------------------------

void photoUploadWidagt::slot_startClicked(bool)
{
    qCDebug(lcPhotoUpload) << "slot_startClicked";
    startBtn->setEnabled(false);
    doPhoto();
    sendMetric(QStringLiteral("PC_Exercises_Student_Photograph"));
}

void photoUploadWidagt::doPhoto()
{
    qCDebug(lcPhotoUpload) << "doPhoto";
    photoTimer->stop();
    photoTimer->start(g_snapshotWaitMs);
    Q_EMIT ExercisesManager::instance()->signal_makePhoto();
    startBtn->hide();
    okBtn->show();
    redoBtn->show();
    okBtn->setEnabled(false);
    redoBtn->setEnabled(false);
}

void photoUploadWidagt::slot_makePhotoTimeOut()
{
    slot_snapShot(nullptr, 0);
}

void photoUploadWidagt::slot_snapShot(QImage *image, int index)
{
    Q_UNUSED(index)
    const std::unique_ptr<QImage> owned(image);
    redoBtn->setEnabled(true);
    if (!photoTimer->isActive()) {
        qCDebug(lcPhotoUpload) << "slot_snapShot"
                               << " time out drop";
        return;
    }
    photoTimer->stop();
    if (!owned) {
        setTitle(QStringLiteral("photoUploadWidagt_error"), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    setTitle(QStringLiteral("exercises_makephoto_lableAnswer"), Qt::AlignLeft | Qt::AlignVCenter);
    okBtn->setEnabled(true);
    qCDebug(lcPhotoUpload) << "slot_snapShot";
    showPicture(owned->copy(cropRect(owned->size())));
}

QRect photoUploadWidagt::cropRect(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    if (h > 0 && double(w) / h > 1.0) {
        const int c = int(h * 4.0 / 3);
        return QRect(int((w - c) * 0.5), 0, c, h);
    }
    const int c = int(w * 3 * 0.25);
    return QRect(0, int((h - c) * 0.5), w, c);
}

bool photoUploadWidagt::mirrorWanted()
{
    const bool teacher = appcontext::currentUserIsTeacher();
    const QString setting
            = StateLocalSaver::getDataBindUser(teacher ? QStringLiteral("setup_mirror_on")
                                                       : QStringLiteral("setup_mirror_student_on"));
    const QString status = appcontext::parameter("mirroring_status");
    return setting == QLatin1String("true")
           && (status == QLatin1String("1") || status == QLatin1String("2"));
}

void photoUploadWidagt::showPicture(QImage taken)
{
    if (mirrorWanted())
        taken = taken.mirrored(true, false);
    picture->setPixmap(QPixmap::fromImage(taken).scaled(
            picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->update();
    video->hide();
    const QString path = snapshotPath();
    if (QFile::exists(path))
        QFile::remove(path);
    if (!taken.save(path))
        qCWarning(lcPhotoUpload) << "photoUploadWidagt: the picture could not be saved";
}

void photoUploadWidagt::slot_redoclicked(bool)
{
    sendMetric(QStringLiteral("PC_Exercises_Student_Retry_Click"));
    qCDebug(lcPhotoUpload) << "slot_redoclicked";
    resizeShowVideo();
    showLivePreview();
    setTitle(QStringLiteral("exercises_makephoto_lable"), Qt::AlignCenter);
    startBtn->setEnabled(true);
    startBtn->show();
    okBtn->hide();
    redoBtn->hide();
}

void photoUploadWidagt::slot_okclicked(bool)
{
    sendMetric(QStringLiteral("PC_Exercises_Student_Finish_Click"));
    qCDebug(lcPhotoUpload) << "slot_okclicked";
    Q_EMIT signal_doUploadPhoto();
}
