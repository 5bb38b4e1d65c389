#include "view/sharescreenview/screensharedialog.h"

#include "controller/viewlayercontroller.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/sharescreenview/screensharethumbnaibutton.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcScreenshareDialog, "classdesk.view.screensharedialog")

namespace {

constexpr int kColumns = 4;
// The picker's size on the reference screen.
constexpr int kPickerWidth = 720;
constexpr int kPickerHeight = 600;
// Above the share's own tool windows.
constexpr int kFullScreenWindowLevel = 102;

QString screenshareDialogText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

int rowsFor(int count)
{
    return (count + kColumns - 1) / kColumns;
}

QFrame *createSeparator(QWidget *parent, int height)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(height);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,6%);border-radius:0px;"));
    return line;
}

const char kScrollBarStyle[]
        = "QScrollBar:vertical{width:6px;background:transparent;padding-top:2px;"
          "padding-bottom:2px;}"
          "QScrollBar::handle:vertical{background:#515671;border-radius:3px;min-height:20px;}"
          "QScrollBar::handle:vertical:hover{background:#515671;border-radius:3px;"
          "min-height:20px;}"
          "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
          "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{"
          "background:rgba(0,0,0,10%);border-radius:3px;}";

const char kCheckBoxStyle[]
        = "QCheckBox {color:#FFFFFF;font-size:12px; }"
          "QCheckBox::indicator:unchecked {image: url(':/icon/images/screenshare/%1.png'); }"
          "QCheckBox::indicator:checked{image: url(':/icon/images/screenshare/%2.png');}"
          "QToolTip{background-color:white;color:black;}";

const char kStartButtonStyle[]
        = "QToolButton:hover{background-color: rgba(82,128,251,0.9);}"
          "QToolButton {background-color:rgba(82,128,251,1); border-radius:%1px;color:#FFFFFF;"
          "font-size:14px;}"
          "QToolButton:checked{background-color:rgba(82,128,251,1);}"
          "QToolButton:pressed{background-color:rgba(82,128,251,0.8);}"
          "QToolButton { background-position:center; width: %2px; height:%3px;}";

} // namespace

ScreenshareDialog::ScreenshareDialog(QWidget *parent,
                                     QVector<ScreenShareCaptureSourceInfo> screens,
                                     QVector<ScreenShareCaptureSourceInfo> windows,
                                     ScreenShareCaptureSourceType currentType,
                                     QString currentId,
                                     bool computerSoundOffered,
                                     bool computerSoundOn)
    : DialogBase(parent)
    , m_screens(std::move(screens))
    , m_windows(std::move(windows))
    , m_currentType(currentType)
    , m_currentId(std::move(currentId))
    , m_computerSoundOffered(computerSoundOffered)
    , m_computerSoundOn(computerSoundOn)
{
    setObjectName(QStringLiteral("ScreenshareDialog"));
}

void ScreenshareDialog::initRealSizeParams()
{
    // Scaled for the screen, but no larger than the room's part when the
    // room has only a part of it: in half the screen a picker sized for all
    // of it would lie over the other half.
    const QRect room = UiHelper::roomArea();
    const QScreen *screen = QGuiApplication::primaryScreen();
    double scale = getScreenScale();
    if (screen && !room.isNull() && room != screen->availableGeometry())
        scale = qMin(
                scale,
                qMin(double(room.width()) / kPickerWidth, double(room.height()) / kPickerHeight));
    const auto scaled = [scale](int base) {
        return int(base * scale);
    };
    m_sizes.pickerWidth = scaled(kPickerWidth);
    m_sizes.pickerHeight = scaled(kPickerHeight);
    m_sizes.thumbnailAreaWidth = scaled(kPickerWidth);
    m_sizes.thumbnailAreaHeight = scaled(482);
    m_sizes.leftMargin = scaled(22);
    m_sizes.topMargin = scaled(16);
    m_sizes.thumbnailWidth = scaled(160);
    m_sizes.thumbnailHeight = scaled(120);
    m_sizes.gap = scaled(12);
    m_sizes.imageLabel = QSize(scaled(121), scaled(66));
    m_sizes.textLabel = QSize(scaled(121), scaled(38));
}

void ScreenshareDialog::setup()
{
    initRealSizeParams();
    // The window-mode picker is a dialog of the room it opens from and stays
    // above that room only; the mask over a running share stays above it.
    setWindowFlags(mWindowMode ? Qt::Dialog | Qt::FramelessWindowHint
                               : Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this);
    if (mWindowMode) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFixedSize(m_sizes.pickerWidth, m_sizes.pickerHeight);
    } else {
        const QRect room = UiHelper::roomArea();
        setGeometry(room.isNull() ? QRect(0, 0, m_sizes.pickerWidth, m_sizes.pickerHeight) : room);
    }
    m_contentFrame = createContextFrame(this);
    if (!mWindowMode) {
        m_contentFrame->move((width() - m_contentFrame->width()) / 2,
                             (height() - m_contentFrame->height()) / 2);
    }
    notifySubWindowCreate();
}

QFrame *ScreenshareDialog::createContextFrame(QWidget *parent)
{
    QWidget *frameParent = parent;
    if (!mWindowMode) {
        auto *mask = new QFrame(parent);
        mask->setObjectName(QStringLiteral("screenshareslectbgframe"));
        mask->setStyleSheet(
                QStringLiteral("#screenshareslectbgframe{ background-color: rgba(0, 0, 0, 80); }"));
        mask->setFixedSize(parent->size());
        mask->move(0, 0);
        mask->show();
        frameParent = mask;
    }
    auto *frame = new QFrame(frameParent);
    frame->setObjectName(QStringLiteral("ScreenshareDialogcontentWindow"));
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    frame->setFixedSize(m_sizes.pickerWidth, m_sizes.pickerHeight);
    frame->setStyleSheet(QStringLiteral("background-color:#3B3F52;border-radius:8px;"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTitleRow(frame));
    layout->addWidget(createSeparator(frame, 1));
    layout->addWidget(createThumbnailFrame(frame));
    layout->addWidget(createSeparator(frame, 2));
    layout->addWidget(createOptionRow(frame));
    return frame;
}

QWidget *ScreenshareDialog::createTitleRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(0);
    layout->addSpacing(20);
    m_titleLabel = new QLabel(screenshareDialogText("screenShare"), row);
    m_titleLabel->setObjectName(QStringLiteral("screenshareTitle"));
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(
            QStringLiteral("QLabel{color:#FFFFFF;font-size:18px;font-weight:500;line-height:25px;"
                           "background-color:transparent;text-align:center;border:none;}"));
    layout->addWidget(m_titleLabel);
    m_closeButton = new QToolButton(row);
    m_closeButton->setObjectName(QStringLiteral("screenshareCloseButton"));
    m_closeButton->setStyleSheet(QStringLiteral(
            "QToolButton {image: url(':/icon/images/new_icon_close.png');} "
            "QToolButton:hover {image: url(':/icon/images/new_icon_close_hover.png');}"
            "QToolButton:pressed {image: url(':/icon/images/new_icon_close_pressed.png');}"));
    layout->addWidget(m_closeButton, 0, Qt::AlignCenter);
    connect(m_closeButton,
            &QToolButton::clicked,
            this,
            &ScreenshareDialog::slot_onCancelBtnClicked);
    return row;
}

QWidget *ScreenshareDialog::createOptionRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    m_computerSoundCheck = new QCheckBox(screenshareDialogText("turnOnComputerVoice"), row);
    m_computerSoundCheck->setObjectName(QStringLiteral("screenshareComputerSound"));
    m_computerSoundCheck->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_computerSoundCheck->setStyleSheet(
            QLatin1String(kCheckBoxStyle)
                    .arg(QStringLiteral("unchecked"), QStringLiteral("checked")));
    m_computerSoundCheck->setChecked(m_computerSoundOn);
    layout->addWidget(m_computerSoundCheck);
    layout->addSpacing(5);

    m_helpLabel = new QLabel(row);
    m_helpLabel->setObjectName(QStringLiteral("screenshareHelp"));
    m_helpLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_helpLabel->setStyleSheet(
            QStringLiteral("QLabel{color:#FFFFFF;font-size:12px;background:transparent;}"
                           "QToolTip{color:black;font-size:12px;font-family:'Microsoft YaHei UI';"
                           "background-color:white;}"));
    m_helpLabel->setPixmap(QPixmap(QStringLiteral(":/icon/images/screenshare/help.png")));
    m_helpLabel->setToolTip(screenshareDialogText("screenShareStudentHearSound"));
    layout->addWidget(m_helpLabel);
    layout->addStretch();

    m_computerSoundCheck->setVisible(m_computerSoundOffered);
    m_helpLabel->setVisible(m_computerSoundOffered);

    m_startButton = new QToolButton(row);
    m_startButton->setObjectName(QStringLiteral("screenshareStartButton"));
    m_startButton->setFixedSize(102, 32);
    m_startButton->setStyleSheet(
            QString::fromLatin1(kStartButtonStyle)
                    .arg(QStringLiteral("16"), QStringLiteral("102"), QStringLiteral("32")));
    m_startButton->setText(screenshareDialogText("startScreenshare"));
    layout->addWidget(m_startButton);
    connect(m_startButton, &QToolButton::clicked, this, &ScreenshareDialog::slot_onStartBtnClicked);
    return row;
}

QScrollArea *ScreenshareDialog::createThumbnailFrame(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("screenshareThumbnails"));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area->resize(m_sizes.thumbnailAreaWidth, m_sizes.thumbnailAreaHeight);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    auto *canvas = new QFrame(area);
    canvas->setObjectName(QStringLiteral("screenshareThumbnailCanvas"));
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    ScreenshareThumbnaiButton *candidate = addThumbnails(canvas, m_screens, 0, nullptr);
    candidate = addThumbnails(canvas, m_windows, rowsFor(m_screens.size()), candidate);
    const int rows = rowsFor(m_screens.size()) + rowsFor(m_windows.size());
    canvas->setGeometry(0,
                        0,
                        m_sizes.pickerWidth,
                        m_sizes.topMargin + rows * (m_sizes.thumbnailHeight + m_sizes.gap));
    area->setWidget(canvas);
    if (candidate) {
        if (m_currentButton)
            m_currentButton->setChecked(false);
        m_currentButton = candidate;
        m_currentButton->setChecked(true);
    }
    area->verticalScrollBar()->setStyleSheet(QLatin1String(kScrollBarStyle));
    m_thumbnailArea = area;
    return area;
}

ScreenshareThumbnaiButton *
ScreenshareDialog::addThumbnails(QWidget *canvas,
                                 QVector<ScreenShareCaptureSourceInfo> &sources,
                                 int firstRow,
                                 ScreenshareThumbnaiButton *candidate)
{
    const bool screens = &sources == &m_screens;
    for (int k = 0; k < sources.size(); ++k) {
        // The table keeps addresses into the picker's own copy: the
        // non-const access unshares it before the first address is taken.
        ScreenShareCaptureSourceInfo &source = sources[k];
        ScreenshareThumbnaiButton *button
                = createThumbnailButton(canvas, source.name, source.name, source.thumbnail);
        const int row = firstRow + k / kColumns;
        const int column = k % kColumns;
        button->move(m_sizes.leftMargin + column * (m_sizes.thumbnailWidth + m_sizes.gap),
                     m_sizes.topMargin + row * (m_sizes.thumbnailHeight + m_sizes.gap));
        m_thumbnails.append({button, &source});
        if (screens && k == 0)
            candidate = button;
        if (source.type == m_currentType && source.id == m_currentId)
            candidate = button;
    }
    return candidate;
}

ScreenshareThumbnaiButton *ScreenshareDialog::createThumbnailButton(QWidget *parent,
                                                                    const QString &objectName,
                                                                    const QString &text,
                                                                    const QPixmap &thumbnail)
{
    auto *button = new ScreenshareThumbnaiButton(parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(m_sizes.thumbnailWidth, m_sizes.thumbnailHeight);
    button->setToolTip(text);
    button->setCheckable(true);
    button->setImageLabelSize(m_sizes.imageLabel.width(), m_sizes.imageLabel.height());
    button->setTextLabelSize(m_sizes.textLabel.width(), m_sizes.textLabel.height());
    button->setImage(thumbnail);
    button->setText(text);
    connect(button,
            &ScreenshareThumbnaiButton::slot_singleClicked,
            this,
            &ScreenshareDialog::slot_onThumbnaiBtnClicked);
    connect(button,
            &ScreenshareThumbnaiButton::slot_doubleClicked,
            this,
            &ScreenshareDialog::slot_onThumbnaiBtnDoubleClicked);
    return button;
}

int ScreenshareDialog::exec()
{
    QPointer<QWidget> mainWindow = roomaccess::mainWindow();
    if (!mainWindow) {
        qCWarning(lcScreenshareDialog) << "ScreenshareDialog::exec: no main window";
        return 0;
    }
    if (roomaccess::shownDialog()) {
        qCWarning(lcScreenshareDialog) << "ScreenshareDialog::exec: the main window shows"
                                       << roomaccess::shownDialog()->objectName();
        return 0;
    }
    roomaccess::onDialogShown(this);
    int result = 0;
    if (mWindowMode) {
        UiHelper::centerWindow(this, mainWindow);
        result = DialogBase::exec();
    } else {
        runFullScreen();
        result = this->result();
    }
    if (mainWindow)
        roomaccess::onDialogShown(nullptr);
    return result;
}

void ScreenshareDialog::runFullScreen()
{
    setResult(0);
    show();
    ViewLayerController::setWindowLayerForMac(this, kFullScreenWindowLevel);
    QEventLoop loop;
    connect(this, &ScreenshareDialog::signal_inner_close, &loop, &QEventLoop::quit);
    announceModalRun();
    loop.exec();
}

ScreenShareCaptureSourceInfo *ScreenshareDialog::getCurrentScreenShareCaptureSourceInfo() const
{
    for (const Thumbnail &thumbnail : m_thumbnails) {
        if (thumbnail.button == m_currentButton)
            return thumbnail.source;
    }
    return nullptr;
}

bool ScreenshareDialog::getPCVoice() const
{
    return m_computerSoundCheck && m_computerSoundCheck->isChecked();
}

void ScreenshareDialog::updateThumbnailStatus(ScreenshareThumbnaiButton *button)
{
    m_currentButton = nullptr;
    for (const Thumbnail &thumbnail : qAsConst(m_thumbnails)) {
        const bool chosen = thumbnail.button == button;
        thumbnail.button->setChecked(chosen);
        if (chosen)
            m_currentButton = button;
    }
    if (!m_currentButton && !m_thumbnails.isEmpty()) {
        m_currentButton = m_thumbnails.first().button;
        m_currentButton->setChecked(true);
    }
}

void ScreenshareDialog::slot_onCancelBtnClicked()
{
    reject();
}

void ScreenshareDialog::slot_onStartBtnClicked()
{
    accept();
}

void ScreenshareDialog::slot_onThumbnaiBtnClicked()
{
    updateThumbnailStatus(qobject_cast<ScreenshareThumbnaiButton *>(sender()));
}

void ScreenshareDialog::slot_onThumbnaiBtnDoubleClicked()
{
    updateThumbnailStatus(qobject_cast<ScreenshareThumbnaiButton *>(sender()));
    accept();
}

void ScreenshareDialog::mousePressEvent(QMouseEvent *event)
{
    if (mWindowMode && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPosition = event->pos();
    }
}

void ScreenshareDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (mWindowMode && m_dragging)
        move(pos() + event->pos() - m_pressPosition);
}

void ScreenshareDialog::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void ScreenshareDialog::closeEvent(QCloseEvent *event)
{
    if (!mWindowMode)
        Q_EMIT signal_inner_close();
    DialogBase::closeEvent(event);
}

void ScreenshareDialog::hideEvent(QHideEvent *event)
{
    if (!mWindowMode)
        Q_EMIT signal_inner_close();
    DialogBase::hideEvent(event);
}
