#include "takesnapshootview.h"

#include "clientcontext.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "profile.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/maskframe/snapmaskframe.h"
#include "view/snapshootview/snaputility.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSnapshot, "classdesk.view.snapshot")

namespace {

const char kWhiteboardSource[] = "tuya";
const char kPictureFormat[] = "JPG";
const int kPictureQuality = 100;
// The chat comes back once the window has gone.
const int kShowChatDelayMs = 50;
// Time for the windows beneath a hidden window to paint again.
const int kRegrabDelayMs = 150;

void takeSnapshootViewLog(const QString &line)
{
    qCInfo(lcSnapshot).noquote() << line;
}

QString pointText(QPoint p)
{
    return QStringLiteral("(%1,%2)").arg(QString::number(p.x()), QString::number(p.y()));
}

bool profileSays(const char *key, const char *defaultValue)
{
    return Profile::instance()->getString(QLatin1String(key), QLatin1String(defaultValue))
           == QLatin1String("true");
}

} // namespace

TakeSnapshootView::TakeSnapshootView(QWidget *parent)
    : QMainWindow(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("ovsnapshoot"));
    setAutoFillBackground(false);
    translucency::makeTranslucent(this);
    m_regrabTimer.setSingleShot(true);
    m_regrabTimer.setInterval(kRegrabDelayMs);
    connect(&m_regrabTimer, &QTimer::timeout, this, &TakeSnapshootView::grabScreen);
    setupView();
    machelper::setMacWindowLevel(this, machelper::StatusLevel);
}

void TakeSnapshootView::setupView()
{
    m_contentLabel = createContentlabel();
    setCentralWidget(m_contentLabel);
    m_mask = new SnapMaskFrame(this);
    m_mask->setup();
    m_mask->hide();
    connect(m_mask, &SnapMaskFrame::selectedSnap, this, &TakeSnapshootView::selectSnapResult);
    connect(m_mask, &SnapMaskFrame::savepicture, this, &TakeSnapshootView::snapsavetoLocal);
}

QLabel *TakeSnapshootView::createContentlabel()
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("shtcenterlabel"));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

void TakeSnapshootView::takeSnapImage(const QString &source)
{
    m_source = source;
    if (!isVisible()) {
        grabScreen();
        return;
    }
    // Without a compositor the screen keeps the hidden window's picture
    // until the windows beneath have painted again.
    closeMask();
    m_regrabTimer.start();
}

void TakeSnapshootView::grabScreen()
{
    m_regrabTimer.stop();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        qCWarning(lcSnapshot) << "TakeSnapshootView::takeSnapImage: no screen";
        return;
    }
    const QSize size = screen->size();
    const double ratio = getDevicePixelRatio();
    resize(size);
    move(0, 0);
    // The window itself is hidden: it is not part of the picture.
    const QPixmap grabbed
            = screen->grabWindow(0, 0, 0, int(size.width() / ratio), int(size.height() / ratio));
    m_contentLabel->setPixmap(
            grabbed.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_mask->showMask();
    show();
}

void TakeSnapshootView::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!m_contentLabel)
        return;
    m_contentLabel->resize(size());
    m_mask->resize(size());
}

void TakeSnapshootView::closeMask()
{
    m_mask->reset();
    repaint();
    hide();
}

bool TakeSnapshootView::saveSelection(QPoint topLeft, QPoint bottomRight, const QString &path) const
{
    const QPixmap picture = m_contentLabel->pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return false;
    const QRect selection(topLeft, QPoint(bottomRight.x() - 1, bottomRight.y() - 1));
    return picture.copy(selection).save(path, kPictureFormat, kPictureQuality);
}

bool TakeSnapshootView::saveCapturedImageToTemp(QPoint topLeft,
                                                QPoint bottomRight,
                                                QString &fileName,
                                                QString &filePath)
{
    filePath = getUploadPicTempPath(fileName);
    return !filePath.isEmpty() && saveSelection(topLeft, bottomRight, filePath);
}

void TakeSnapshootView::selectSnapResult(QPoint topLeft, QPoint bottomRight)
{
    takeSnapshootViewLog(QStringLiteral("Snap:selectSnapResult:start:") + pointText(topLeft)
                         + QStringLiteral(",end:") + pointText(bottomRight));
    closeMask();
    if (topLeft.x() >= bottomRight.x() || topLeft.y() >= bottomRight.y()) {
        takeSnapshootViewLog(QStringLiteral("Snap:selectSnapResult:user cancel"));
        sendEvent(QStringLiteral("PC_screenshot_no"));
        return;
    }
    sendEvent(QStringLiteral("PC_screenshot_yes"));
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser) {
        takeSnapshootViewLog(QStringLiteral("Snap:selectSnapResult:user is null"));
        return;
    }
    QString fileName;
    QString filePath;
    if (!saveCapturedImageToTemp(topLeft, bottomRight, fileName, filePath)) {
        qCWarning(lcSnapshot).noquote() << "Snap:saveCapturedImageToTemp failed:" << filePath;
        return;
    }
    takeSnapshootViewLog(QStringLiteral("Snap:saveCapturedImageToTemp success"));
    const int width = bottomRight.x() - topLeft.x();
    const int height = bottomRight.y() - topLeft.y();
    if (profileSays("ui.control.snapshot.toThirdPartyServer", "false")) {
        takeSnapshootViewLog(QStringLiteral("Snap:sendPicToServer"));
        sendPicToServer(fileName, width, height, filePath, this);
    }
    NotificationCenter *hub = NotificationCenter::instance();
    if (!isWhiteboardSource()) {
        if (profileSays("ui.control.snapshot.toChat", "true")) {
            takeSnapshootViewLog(QStringLiteral("Snap:sendpicByChat"));
            emit hub->signal_insertImageToImFromScreenShot(fileName, width, height, filePath);
        }
    } else {
        emit hub->signal_insertImageToScribbleFromScreenShot(filePath);
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(QImage(filePath));
}

void TakeSnapshootView::snapsavetoLocal(QPoint topLeft, QPoint bottomRight)
{
    closeMask();
    QString fileName;
    const QString path = getDownloadPicPath(fileName);
    if (path.isEmpty()) {
        popTipDialogWithKey(QStringLiteral("snapsavedfailed"), true, this);
        return;
    }
    const bool saved = saveSelection(topLeft, bottomRight, path);
    popTipDialogWithKey(saved ? QStringLiteral("scrrentshotsuccess")
                              : QStringLiteral("snapsavedfailed"),
                        true,
                        this);
    sendEvent(QStringLiteral("PC_screenshot_download"));
}

void TakeSnapshootView::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (!isWhiteboardSource()) {
        QTimer::singleShot(kShowChatDelayMs, this, [] {
            emit NotificationCenter::instance()->signal_showSmallClassChatView(true);
        });
        return;
    }
    QWidget *window = roomaccess::mainWindow();
    if (window && window->isMinimized())
        roomaccess::restoreMainWindow();
}

bool TakeSnapshootView::isWhiteboardSource() const
{
    return m_source == QLatin1String(kWhiteboardSource);
}

void TakeSnapshootView::sendEvent(const QString &event)
{
    QMap<QString, QString> properties{{QStringLiteral("screenshot_sou"),
                                       isWhiteboardSource() ? QStringLiteral("screenshot_scrawl")
                                                            : QStringLiteral("screenshot_chat")}};
    MetricpostManager::instance()->metricpost(event, properties);
}
