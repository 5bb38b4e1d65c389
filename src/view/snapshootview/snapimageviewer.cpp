#include "view/snapshootview/snapimageviewer.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "utils/download/downloadmanager.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/snapshootview/snaputility.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTransform>
#include <QUrl>
#include <QWheelEvent>

Q_LOGGING_CATEGORY(lcImageViewer, "classdesk.view.imageviewer")

namespace {

const int kSnapImageViewerLoadingSize = 60;
const char kDownloadingImage[] = ":/icon/images/large_download_default.png";
const char kFailedImage[] = ":/icon/images/large_download_failed.png";
const char kLoadingMovie[] = ":/gif/images/loading_pic_large.gif";

bool isScreenShared()
{
    return roomaccess::mainWindow() && roomaccess::isScreenShared();
}

// A chat message names the picture: only web addresses are fetched or handed
// on, never a local file or a resource of the program.
bool snapImageViewerIsWebAddress(const QString &url)
{
    const QString scheme = QUrl(url, QUrl::TolerantMode).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

SnapImageViewer::SnapImageViewer(QWidget *parent, const QString &url)
    : FrameBase(parent)
    , m_url(url)
{
    translucency::makeTranslucent(this);
    // Over the shared screen the viewer must stay in sight of the class.
    SetTrackVisible(true, isScreenShared());
    grabGesture(Qt::PinchGesture);
}

QString SnapImageViewer::getMD5(const QString &text)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void SnapImageViewer::showImage(const QString &url, const QString &name, int, int)
{
    m_displayWidth = 0;
    m_displayHeight = 0;
    m_cacheKey = getMD5(url + name);
    m_windowWidth = 800;
    m_windowHeight = 600;
    setupview();
    getpicture(url, m_cacheKey);
    updatePicView();
    FrameBase::show();
}

void SnapImageViewer::setupview()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(m_windowWidth, m_windowHeight);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("snapimageviewer"));
    inner->setStyleSheet(QStringLiteral(
            "#snapimageviewer {border-radius:8px;background-color:rgba(59,63,82,100%);}"));
    inner->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(inner);
    auto *overlay = new OverlayStackLayout(inner);
    overlay->setStackingMode(QStackedLayout::StackAll);
    overlay->setSpacing(0);
    overlay->setContentsMargins(0, 0, 0, 0);

    m_pictureArea = new QScrollArea(inner);
    m_pictureArea->setObjectName(QStringLiteral("snapviewarea"));
    m_pictureArea->setStyleSheet(
            QStringLiteral("#snapviewarea {padding:4px; background: transparent;}"));
    m_pictureArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pictureArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pictureArea->horizontalScrollBar()->setEnabled(false);
    m_pictureArea->verticalScrollBar()->setEnabled(false);
    m_pictureArea->setAlignment(Qt::AlignCenter);
    m_pictureArea->installEventFilter(this);
    m_pictureLabel = new QLabel;
    m_pictureLabel->setObjectName(QStringLiteral("snapviewcenter"));
    m_pictureLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pictureLabel->setStyleSheet(
            QStringLiteral("QLabel#snapviewcenter{background: transparent;}"));
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    m_pictureLabel->installEventFilter(this);
    m_pictureArea->setWidget(m_pictureLabel);
    overlay->insertWidget(0, m_pictureArea, Qt::AlignCenter);

    m_closeButton = createActionButton(
            this, QStringLiteral("imageviewerclose"), QStringLiteral("close"), 32, 32);
    connect(m_closeButton, &QToolButton::clicked, this, &SnapImageViewer::selectclose);
    const int closeIndex
            = overlay->insertWidget(1, m_closeButton, Qt::AlignRight | Qt::AlignTop, QPoint(-8, 8));

    m_toolBar = createToolBar(inner);
    const int toolBarIndex = overlay->insertWidget(
            2, m_toolBar, Qt::AlignHCenter | Qt::AlignBottom, QPoint(0, -8));
    // The tool bar is raised last: over the close button and the picture.
    overlay->setCurrentIndex(closeIndex);
    overlay->setCurrentIndex(toolBarIndex);

    createLoadingFrame();
    UiHelper::centerWindow(this, roomaccess::mainWindow());
}

QWidget *SnapImageViewer::createToolBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("snapviewtoolbar"));
    bar->setStyleSheet(QStringLiteral("QWidget#snapviewtoolbar {background-color: rgba(69, 73, "
                                      "97, 89%); border-radius:8px;}"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(24, 10, 24, 10);
    layout->setSpacing(24);
    const auto addButton = [this, bar, layout](const char *name, void (SnapImageViewer::*slot)()) {
        QToolButton *button = createActionButton(bar, QLatin1String(name), QString(), 24, 24);
        connect(button, &QToolButton::clicked, this, slot);
        layout->addWidget(button);
        return button;
    };
    m_zoomInButton = addButton("imageviewerzoomin", &SnapImageViewer::slot_zoomIn);
    m_zoomOutButton = addButton("imageviewerzoomout", &SnapImageViewer::slot_zoomOut);
    QToolButton *save
            = createActionButton(bar, QStringLiteral("imageviewerdown"), QString(), 24, 24);
    connect(save, &QToolButton::clicked, this, &SnapImageViewer::selectdownload);
    layout->addWidget(save);
    addButton("imageviewerrotate", &SnapImageViewer::slot_rotate);
    if (!isScreenShared() && appcontext::currentUserIsTeacher())
        addButton("imageviewerinsertimage", &SnapImageViewer::slot_insertImageToWhiteBoard);
    return bar;
}

void SnapImageViewer::createLoadingFrame()
{
    m_loadingFrame = new QFrame(this);
    m_loadingFrame->setObjectName(QStringLiteral("snapviewloading"));
    m_loadingFrame->setFixedSize(kSnapImageViewerLoadingSize, kSnapImageViewerLoadingSize);
    auto *layout = new QHBoxLayout(m_loadingFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(m_loadingFrame);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setAlignment(Qt::AlignCenter);
    m_loadingMovie = new LoopMovie(label);
    m_loadingMovie->setFileName(QLatin1String(kLoadingMovie));
    label->setMovie(m_loadingMovie);
    layout->addWidget(label);
    m_loadingFrame->hide();
}

void SnapImageViewer::getpicture(const QString &url, const QString &key)
{
    QString folder;
    if (!StandardPath::getCachedPicturePath(folder)) {
        qCInfo(lcImageViewer) << "SnapImageViewer::get local path failed";
        return;
    }
    m_localPath = folder + key;
    if (QFileInfo::exists(m_localPath)) {
        qCInfo(lcImageViewer) << "getpicture"
                              << "file have exists, don't down";
        return;
    }
    if (!snapImageViewerIsWebAddress(url)) {
        qCWarning(lcImageViewer).noquote() << "getpicture: not a web address, refused:" << url;
        m_downloadFailed = true;
        return;
    }
    m_loadingFrame->move((m_windowWidth - kSnapImageViewerLoadingSize) / 2,
                         (m_windowHeight - kSnapImageViewerLoadingSize) / 2);
    m_loadingMovie->start();
    m_loadingFrame->show();
    startdownload(url, m_localPath);
}

void SnapImageViewer::startdownload(const QString &url, const QString &localPath)
{
    if (!m_downloadManager) {
        m_downloadManager = new DownloadManager(this);
        connect(m_downloadManager,
                &DownloadManager::finished,
                this,
                &SnapImageViewer::downloadfinished);
    }
    m_downloadManager->downloadfile(url, localPath);
    m_downloading = true;
}

void SnapImageViewer::downloadfinished(QString filename, bool success)
{
    // The manager names the last part of the local path: the cache key.
    if (filename != m_cacheKey)
        return;
    m_downloading = false;
    m_downloadFailed = !success;
    m_loadingMovie->stop();
    m_loadingFrame->hide();
    updatePicView();
}

void SnapImageViewer::showStateImage(const QString &resource)
{
    const QPixmap image(resource);
    m_pictureLabel->resize(image.size());
    m_pictureLabel->setPixmap(image);
    m_toolBar->hide();
}

void SnapImageViewer::updatePicView()
{
    if (m_downloading) {
        showStateImage(QLatin1String(kDownloadingImage));
        return;
    }
    if (m_downloadFailed) {
        showStateImage(QLatin1String(kFailedImage));
        return;
    }
    const QPixmap picture(m_localPath);
    if (m_displayWidth < 1 || m_displayHeight < 1) {
        qCInfo(lcImageViewer) << "updatePicView"
                              << "waring picwidth or picheight to min" << m_displayWidth
                              << m_displayHeight;
        m_displayWidth = picture.width();
        m_displayHeight = picture.height();
    }
    const QSize room(m_windowWidth - pictureMargin, m_windowHeight - pictureMargin);
    if (m_displayWidth > room.width() || m_displayHeight > room.height()) {
        const QSize fitted
                = QSize(m_displayWidth, m_displayHeight).scaled(room, Qt::KeepAspectRatio);
        m_displayWidth = fitted.width();
        m_displayHeight = fitted.height();
    }
    m_pictureLabel->resize(m_displayWidth, m_displayHeight);
    m_pictureLabel->setPixmap(picture);
    m_toolBar->show();
    m_rotation = 0;
}

void SnapImageViewer::scaleImage(double factor)
{
    m_zoomFactor *= factor;
    m_pictureLabel->resize(qRound(m_displayWidth * m_zoomFactor),
                           qRound(m_displayHeight * m_zoomFactor));
    // Keeps the centre of the view where it was.
    for (QScrollBar *bar :
         {m_pictureArea->horizontalScrollBar(), m_pictureArea->verticalScrollBar()})
        bar->setValue(int(bar->pageStep() * (factor - 1) / 2 + bar->value() * factor));
    m_zoomInButton->setEnabled(m_zoomFactor < largestZoom);
    m_zoomOutButton->setEnabled(m_zoomFactor > smallestZoom);
}

void SnapImageViewer::zoom(bool in)
{
    QToolButton *button = in ? m_zoomInButton : m_zoomOutButton;
    if (button && button->isEnabled())
        scaleImage(in ? zoomInStep : zoomOutStep);
}

void SnapImageViewer::slot_zoomIn()
{
    zoom(true);
}

void SnapImageViewer::slot_zoomOut()
{
    zoom(false);
}

void SnapImageViewer::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() != Qt::ControlModifier)
        return;
    zoom(event->angleDelta().y() > 0);
}

bool SnapImageViewer::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture));
        if (pinch && (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged))
            zoom(pinch->scaleFactor() > 1);
    }
    return FrameBase::event(event);
}

void SnapImageViewer::slot_rotate()
{
    m_rotation -= 90;
    const QPixmap rotated = QPixmap(m_localPath)
                                    .transformed(QTransform().rotate(m_rotation, Qt::ZAxis),
                                                 Qt::SmoothTransformation);
    if (m_rotation == -360)
        m_rotation = 0;
    m_pictureLabel->resize(m_pictureLabel->height(), m_pictureLabel->width());
    std::swap(m_displayWidth, m_displayHeight);
    m_pictureLabel->setPixmap(rotated);
}

bool SnapImageViewer::isPannable() const
{
    return m_pictureLabel->width() > m_windowWidth || m_pictureLabel->height() > m_windowHeight;
}

bool SnapImageViewer::panPicture(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint global = event->globalPos();
    if (!m_panning) {
        m_panning = true;
        m_lastPanPos = global;
        return false;
    }
    const QPoint moved = global - m_lastPanPos;
    if (!m_panStarted) {
        if (qAbs(moved.x()) <= panThreshold && qAbs(moved.y()) <= panThreshold)
            return false;
        m_panStarted = true;
    }
    QScrollBar *horizontal = m_pictureArea->horizontalScrollBar();
    QScrollBar *vertical = m_pictureArea->verticalScrollBar();
    horizontal->setValue(horizontal->value() - moved.x());
    vertical->setValue(vertical->value() - moved.y());
    m_lastPanPos = global;
    setCursor(Qt::SizeAllCursor);
    return true;
}

bool SnapImageViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pictureLabel)
        return FrameBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        // Zooming and rotating only resize the label: the picture follows it.
        QPainter painter(m_pictureLabel);
        painter.drawPixmap(m_pictureLabel->rect(), m_pictureLabel->pixmap(Qt::ReturnByValue));
        return true;
    }
    case QEvent::MouseButtonPress:
        return isPannable();
    case QEvent::MouseMove:
        return isPannable() && panPicture(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        if (m_panning) {
            m_panning = false;
            m_panStarted = false;
            setCursor(Qt::ArrowCursor);
        }
        return false;
    default:
        return FrameBase::eventFilter(watched, event);
    }
}

void SnapImageViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->type() != QEvent::MouseButtonDblClick) {
        m_dragging = true;
        m_pressPos = event->pos();
    }
    FrameBase::mousePressEvent(event);
}

void SnapImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPos() - m_pressPos);
    FrameBase::mouseMoveEvent(event);
}

void SnapImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    FrameBase::mouseReleaseEvent(event);
}

void SnapImageViewer::selectclose(bool)
{
    close();
}

void SnapImageViewer::selectdownload(bool)
{
    close();
    QString fileName;
    const QString path = getDownloadPicPath(fileName);
    if (path.isEmpty()) {
        showTipDialogWithKey(QStringLiteral("snapsavedfailed"), true);
        return;
    }
    if (copyFileToPath(m_localPath, path, true)) {
        const QString text
                = UISettings::soleInstance()->getString(QStringLiteral("snapsavedsucess"));
        showTipDialog(text.arg(path), true);
    } else {
        showTipDialogWithKey(QStringLiteral("snapsavedfailed"), true);
    }
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Preview_Imagedownload_Click"));
}

void SnapImageViewer::slot_insertImageToWhiteBoard()
{
    close();
    if (m_url.isEmpty())
        return;
    if (!snapImageViewerIsWebAddress(m_url)) {
        qCWarning(lcImageViewer).noquote()
                << "slot_insertImageToWhiteBoard: not a web address, refused:" << m_url;
        return;
    }
    emit NotificationCenter::instance()->signal_scribbleInsertRemoteImage(m_url);
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Preview_Imageupload_Click"));
}

void SnapImageViewer::showTipDialogWithKey(const QString &key, bool modal)
{
    if (!roomaccess::mainWindow() || !roomaccess::shownDialog()) {
        popTipDialogWithKey(key, modal, this);
        return;
    }
    const QString text = UISettings::soleInstance()->getString(key);
    if (!text.isEmpty())
        runOwnTip(text, false);
}

void SnapImageViewer::showTipDialog(const QString &text, bool modal)
{
    if (!roomaccess::mainWindow() || !roomaccess::shownDialog()) {
        popTipDialog(text, modal, this);
        return;
    }
    runOwnTip(text, true);
}

void SnapImageViewer::runOwnTip(const QString &text, bool announce)
{
    // The main window's one tracked dialog is taken: this one runs beside it.
    QPointer<ConfirmDialog> dialog = ConfirmDialog::createInst(this, ConfirmDlg_Tip, false, {}, {});
    dialog->setText(text);
    NotificationCenter *hub = NotificationCenter::instance();
    if (announce)
        emit hub->signal_showPopWindow(dialog, true);
    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    loop.exec();
    if (!dialog)
        return;
    if (announce)
        emit hub->signal_showPopWindow(dialog, false);
    dialog->deleteLater();
}

// --- OverlayStackLayout ----------------------------------------------------------------

namespace {

const char kPositionOffset[] = "positionOffset";

QPoint offsetOf(const QWidget *widget)
{
    return widget->property(kPositionOffset).toPoint();
}

// The preferred length, kept within the widget's own bounds.
int boundedHint(int hint, int minimum, int maximum)
{
    return qMin(qMax(hint, minimum), maximum);
}

// Where the widget's span [start, start + length) goes along one axis of the
// area [areaStart, areaStart + areaLength): at the far end, centred or at the
// near end, by an alignment flag that stands alone.
int alignedStart(int areaStart,
                 int areaLength,
                 int length,
                 Qt::Alignment alignment,
                 Qt::Alignment farEnd,
                 Qt::Alignment centre)
{
    if (alignment == farEnd)
        return areaStart + areaLength - length;
    if (alignment == centre)
        return areaStart + (areaLength - length) / 2;
    return areaStart;
}

} // namespace

OverlayStackLayout::OverlayStackLayout(QWidget *parent)
    : QStackedLayout(parent)
{
    QStackedLayout::setStackingMode(QStackedLayout::StackAll);
    doLayout();
}

OverlayStackLayout::OverlayStackLayout(QLayout *parentLayout)
    : QStackedLayout(parentLayout)
{
    QStackedLayout::setStackingMode(QStackedLayout::StackAll);
    doLayout();
}

int OverlayStackLayout::insertWidget(int index, QWidget *widget, Qt::Alignment alignment)
{
    const int inserted = QStackedLayout::insertWidget(index, widget);
    if (inserted >= 0)
        setAlignment(widget, alignment);
    return inserted;
}

int OverlayStackLayout::insertWidget(int index,
                                     QWidget *widget,
                                     Qt::Alignment alignment,
                                     const QPoint &offset)
{
    const int inserted = insertWidget(index, widget, alignment);
    if (inserted >= 0)
        setOffset(widget, offset);
    return inserted;
}

void OverlayStackLayout::setGeometry(const QRect &rect)
{
    if (rect == geometry())
        return;
    // The stacked layout's own geometry would stretch every widget over the area.
    QLayout::setGeometry(rect);
    doLayout();
}

void OverlayStackLayout::setStackingMode(QStackedLayout::StackingMode mode)
{
    if (mode == stackingMode())
        return;
    QStackedLayout::setStackingMode(mode);
    if (mode == QStackedLayout::StackAll)
        doLayout();
}

void OverlayStackLayout::setOffset(QWidget *widget, const QPoint &offset) const
{
    const QVariant current = widget->property(kPositionOffset);
    if (current.isValid() && current.toPoint() == offset)
        return;
    widget->setProperty(kPositionOffset, offset);
    doLayout();
}

void OverlayStackLayout::doLayout() const
{
    for (int index = 0; index < count(); ++index) {
        QLayoutItem *item = itemAt(index);
        QWidget *widget = item ? item->widget() : nullptr;
        if (!widget)
            continue;
        const QRect area
                = widget->testAttribute(Qt::WA_LayoutOnEntireRect) ? geometry() : contentsRect();
        const QSize hint = widget->sizeHint();
        QRect placed(
                area.topLeft(),
                QSize(boundedHint(hint.width(), widget->minimumWidth(), widget->maximumWidth()),
                      boundedHint(
                              hint.height(), widget->minimumHeight(), widget->maximumHeight())));
        const QPoint offset = offsetOf(widget);
        const QSizePolicy policy = widget->sizePolicy();
        const int roomX = area.width() - offset.x();
        const int roomY = area.height() - offset.y();
        if ((policy.horizontalPolicy() & QSizePolicy::ExpandFlag) || roomX < placed.width())
            placed.setWidth(roomX);
        if ((policy.verticalPolicy() & QSizePolicy::ExpandFlag) || roomY < placed.height())
            placed.setHeight(roomY);

        const Qt::Alignment alignment = item->alignment();
        if (placed.width() - offset.x() < area.width())
            placed.moveLeft(alignedStart(area.left(),
                                         area.width(),
                                         placed.width(),
                                         alignment & Qt::AlignHorizontal_Mask,
                                         Qt::AlignRight,
                                         Qt::AlignHCenter));
        if (placed.height() - offset.y() < area.height())
            placed.moveTop(alignedStart(area.top(),
                                        area.height(),
                                        placed.height(),
                                        alignment & Qt::AlignVertical_Mask,
                                        Qt::AlignBottom,
                                        Qt::AlignVCenter));
        placed.translate(offset);
        widget->setGeometry(placed);
        if (widget->testAttribute(Qt::WA_AlwaysStackOnTop))
            widget->raise();
    }
}

void OverlayStackLayout::setSenderOffset(const QPoint &offset) const
{
    if (auto *widget = qobject_cast<QWidget *>(sender()))
        setOffset(widget, offset);
}

void OverlayStackLayout::setSenderAlignment(Qt::Alignment alignment)
{
    // The layout is laid out again on its next activation.
    if (auto *widget = qobject_cast<QWidget *>(sender()))
        setAlignment(widget, alignment);
}
