#include "view/sharescreenview/sharescreenwidget.h"

#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/sharescreenview/screensharecontrols.h"
#include "view/sharescreenview/sharescreenbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>

Q_LOGGING_CATEGORY(lcShareScreenWidget, "classdesk.view.sharescreenwidget")

namespace {

const QSize kHeadBarSize(520, 40);
// A first area of a useful size; the teacher sizes it from there.
const QSize kFirstSize(960, 580);
const QColor kBorderColour(0x5F, 0xA2, 0xEE);

QString shareScreenWidgetText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// The images of a button, the hover pair standing for the pressed and the
// fourth state too.
void setLooks(ShareScreenButton *button,
              const char *normalImage,
              const char *normalColour,
              const char *activeImage,
              const char *activeColour)
{
    const QString normal = QStringLiteral(":/icon/images/") + QLatin1String(normalImage);
    const QString active = QStringLiteral(":/icon/images/") + QLatin1String(activeImage);
    button->setTextAndImage(normal,
                            QLatin1String(normalColour),
                            active,
                            QLatin1String(activeColour),
                            active,
                            QLatin1String(activeColour),
                            active,
                            QLatin1String(activeColour));
}

} // namespace

ShareScreenWidget::ShareScreenWidget(QWidget *parent)
    : AdjustSizeAbleFramelessBaseWidget(parent)
{
    setObjectName(QStringLiteral("shareScreenWidget"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this);
    setWindowTitle(shareScreenWidgetText("maintitle"));
    setAttribute(Qt::WA_MouseTracking);

    m_headBar = new DragBaseLabel(this);
    m_headBar->setObjectName(QStringLiteral("shareScreenHeadBar"));
    m_headBar->installEventFilter(this);
    connect(m_headBar, &DragBaseLabel::signal_move_start, this, &ShareScreenWidget::onMoveStart);
    connect(m_headBar,
            &DragBaseLabel::signal_move,
            this,
            &ShareScreenWidget::onMoveEvent,
            Qt::QueuedConnection);
    connect(m_headBar,
            &DragBaseLabel::signal_move_finished,
            this,
            &ShareScreenWidget::onMoveFinished);
    connect(this,
            &ShareScreenWidget::signal_resize_finished,
            this,
            &ShareScreenWidget::onMoveFinished);
    qRegisterMetaType<DragBaseLabel::MousePosition>("DragBaseLabel::MousePosition");
    connect(m_headBar,
            &DragBaseLabel::signal_mouse_position_changed,
            this,
            &ShareScreenWidget::onShowOrHideDragHeadBarWidget);

    m_areaButton = createButton(shareScreenWidgetText("shareArea"));
    m_areaButton->setObjectName(QStringLiteral("shareAreaButton"));
    m_areaButton->setFixedSize(106, 30);
    m_areaButton->setBGStyleSheet(
            QStringLiteral("ShareScreenButton{}"),
            QStringLiteral("ShareScreenButton{background-color: #3d85d7;border-radius: 4px;}"));
    connect(m_areaButton,
            &ShareScreenButton::signal_Clicked,
            this,
            &ShareScreenWidget::onShareRectClicked);
    m_fullScreenButton = createButton(shareScreenWidgetText("shareFullScreen"));
    m_fullScreenButton->setObjectName(QStringLiteral("shareFullScreenButton"));
    m_fullScreenButton->setFixedSize(106, 30);
    m_fullScreenButton->setBGStyleSheet(
            QStringLiteral("ShareScreenButton{}"),
            QStringLiteral("ShareScreenButton{background-color: rgba(46, 48, 51, 0.6); "
                           "border-radius: 4px; opacity: 0.6;}"));
    connect(m_fullScreenButton,
            &ShareScreenButton::signal_Clicked,
            this,
            &ShareScreenWidget::onShareFullScreenClicked);
    m_computerSoundButton = createButton(shareScreenWidgetText("computerSound"));
    m_computerSoundButton->setObjectName(QStringLiteral("computerSoundButton"));
    m_computerSoundButton->setFixedSize(85, 20);
    connect(m_computerSoundButton,
            &ShareScreenButton::signal_Clicked,
            this,
            &ShareScreenWidget::onComputerSoundClicked);
    m_endButton = createButton(shareScreenWidgetText("end"));
    m_endButton->setObjectName(QStringLiteral("endShareButton"));
    m_endButton->setFixedSize(85, 20);
    connect(m_endButton,
            &ShareScreenButton::signal_Clicked,
            this,
            &ShareScreenWidget::onEndClicked);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(8, 5, 8, 5);
    layout->addWidget(m_areaButton);
    layout->addStretch();
    layout->addWidget(m_fullScreenButton);
    layout->addStretch();
    layout->addWidget(m_computerSoundButton);
    layout->addStretch();
    layout->addWidget(m_endButton);
    m_headBar->setLayout(layout);
    m_headBar->setFixedSize(kHeadBarSize);
    setMinimumSize(520, 390);
    QSize first = kFirstSize;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        first = first.boundedTo(screen->availableSize());
    resize(first.expandedTo(minimumSize()));

    onShareRectClicked();
    onComputerSoundClicked();
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            this,
            &ShareScreenWidget::applicationStateChanged);
}

QRect ShareScreenWidget::getShareArea() const
{
    const int w = width();
    const int h = height();
    if (m_fullScreen)
        return QRect(QPoint(x() + 2, y() + 2), QPoint(x() + w - 3, y() + h - 3));
    const QPoint origin = geometry().topLeft();
    return QRect(QPoint(origin.x() + 2, origin.y() + m_headBar->height()),
                 QPoint(origin.x() + w - 3, origin.y() + h - 3));
}

ShareScreenButton *ShareScreenWidget::createButton(const QString &text)
{
    return createShareScreenButton(this, text);
}

void ShareScreenWidget::showNormal()
{
    show();
    if (!m_fullScreen)
        return;
    setGeometry(m_normalGeometry);
    move(m_normalGeometry.topLeft());
    m_fullScreen = false;
}

void ShareScreenWidget::showFullScreen()
{
    show();
    if (m_fullScreen)
        return;
    const QScreen *screen = this->screen();
    if (!screen || !roomaccess::mainWindow())
        return;
    m_normalGeometry = geometry();
    QRect full = screen->geometry();
    // Above the main window's top, where the class room keeps its bar.
    full.setBottom(full.bottom() - roomaccess::mainWindow()->mapToGlobal(QPoint(0, 0)).y());
    setGeometry(full);
    m_fullScreen = true;
}

void ShareScreenWidget::onMoveStart()
{
    m_areaTracker.hold();
}

void ShareScreenWidget::onMoveEvent(int x, int y)
{
    if (m_fullScreen || !isAcceptMoved(x, y, geometry()))
        return;
    move(x, y);
    m_normalGeometry = geometry();
}

void ShareScreenWidget::onMoveFinished()
{
    emitShareAreaChangedSignal();
}

void ShareScreenWidget::onShareRectClicked()
{
    m_areaTracker.hold();
    showNormal();
    updateButtonImages(false);
    m_areaButton->setChecked(true);
    m_fullScreenButton->setChecked(false);
    emitShareAreaChangedSignal();
}

void ShareScreenWidget::onShareFullScreenClicked()
{
    m_areaTracker.hold();
    showFullScreen();
    updateButtonImages(true);
    m_areaButton->setChecked(false);
    m_fullScreenButton->setChecked(true);
    emitShareAreaChangedSignal();
}

void ShareScreenWidget::onComputerSoundClicked()
{
    computerSoundOn = !computerSoundOn;
    updateComputerSoundIcon(computerSoundOn);
    Q_EMIT signal_SetAudioSpeakerCapture(computerSoundOn);
}

void ShareScreenWidget::onEndClicked()
{
    if (m_ended)
        return;
    m_areaTracker.hold();
    m_ended = true;
    Q_EMIT signal_ShareAreaCancelled();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("52"),
                           QStringLiteral("screen_share"),
                           {{QStringLiteral("btn_name"), QStringLiteral("stopshare")}},
                           QStringLiteral("screen_share_btn_click"),
                           0);
}

void ShareScreenWidget::onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition)
{
    // The head bar stays as it is under the pointer.
}

void ShareScreenWidget::applicationStateChanged(Qt::ApplicationState state)
{
    qCDebug(lcShareScreenWidget) << "applicationStateChanged" << this << state;
    followApplicationState(state);
}

void ShareScreenWidget::emitShareAreaChangedSignal()
{
    const QRect area = getShareArea();
    qCDebug(lcShareScreenWidget) << "ShareScreenWidget::emitShareAreaChangedSignal:" << area;
    if (m_areaTracker.settle(area))
        Q_EMIT signal_ShareAreaChanged(area.x(), area.y(), area.width(), area.height());
}

void ShareScreenWidget::followOutsideChange(const char *what)
{
    const QRect area = getShareArea();
    if (!m_areaTracker.follow(area))
        return;
    qCDebug(lcShareScreenWidget) << what << area;
    Q_EMIT signal_ShareAreaChanged(area.x(), area.y(), area.width(), area.height());
}

void ShareScreenWidget::updateButtonImages(bool fullScreen)
{
    if (fullScreen) {
        m_headBar->setStyleSheet(
                QStringLiteral("DragBaseLabel{background-color:#636972;border-bottom-left-radius:"
                               "5px;border-bottom-right-radius:5px;}"));
        setLooks(m_areaButton,
                 "share_rect_normal_2.png",
                 "#FFFFFF",
                 "share_rect_hover_clicked_2.png",
                 "#5FA2EE");
        setLooks(m_fullScreenButton,
                 "share_screen_normal_2.png",
                 "#FFFFFF",
                 "share_screen_hover_clicked_2.png",
                 "#5FA2EE");
        setLooks(m_endButton, "end_normal_2.png", "#FFFFFF", "end_hover_clicked_2.png", "#5FA2EE");
    } else {
        m_headBar->setStyleSheet(QStringLiteral("background-color:#5FA2EE"));
        setLooks(m_areaButton,
                 "share_rect_normal_1.png",
                 "#E6F2FF",
                 "share_rect_hover_clicked_1.png",
                 "#FFFFFF");
        setLooks(m_fullScreenButton,
                 "share_screen_normal_1.png",
                 "#E6F2FF",
                 "share_screen_hover_clicked_1.png",
                 "#FFFFFF");
        setLooks(m_endButton, "end_normal_1.png", "#E6F2FF", "end_hover_clicked_1.png", "#FFFFFF");
    }
    updateComputerSoundIcon(computerSoundOn);
}

void ShareScreenWidget::updateComputerSoundIcon(bool on)
{
    const bool full = isFullScreen();
    if (full && on)
        setLooks(m_computerSoundButton,
                 "computer_sound_normal_2.png",
                 "#FFFFFF",
                 "computer_sound_hover_clicked_2.png",
                 "#5FA2EE");
    else if (full)
        setLooks(m_computerSoundButton,
                 "computer_no_sound_normal_2.png",
                 "#FFFFFF",
                 "computer_no_sound_hover_clicked_2.png",
                 "#5FA2EE");
    else if (on)
        setLooks(m_computerSoundButton,
                 "computer_sound_normal_1.png",
                 "#E6F2FF",
                 "computer_sound_hover_clicked_1.png",
                 "#FFFFFF");
    else
        setLooks(m_computerSoundButton,
                 "computer_no_sound_normal_1.png",
                 "#E6F2FF",
                 "computer_no_sound_hover_clicked_1.png",
                 "#FFFFFF");
}

void ShareScreenWidget::mousePressEvent(QMouseEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::mousePressEvent(event);
    if (leftButtonHeld())
        m_areaTracker.hold();
}

void ShareScreenWidget::paintEvent(QPaintEvent *event)
{
    {
        const int w = width();
        const int h = height();
        QPainter painter(this);
        // The shared region stays see-through.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(QPoint(1, 1), QPoint(w - 2, h - 2)), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(kBorderColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        if (!m_fullScreen) {
            painter.drawRect(1, 1, w - 2, h - 2);
        } else {
            const QLine corners[] = {{1, 1, 1, 61},
                                     {1, 1, 61, 1},
                                     {w - 59, 1, w - 1, 1},
                                     {w - 1, 1, w - 1, 61},
                                     {1, h - 59, 1, h - 1},
                                     {1, h - 1, 61, h - 1},
                                     {w - 59, h - 1, w, h - 1},
                                     {w - 1, h - 59, w - 1, h - 1}};
            painter.drawLines(corners, 8);
        }
    }
    AdjustSizeAbleFramelessBaseWidget::paintEvent(event);
}

void ShareScreenWidget::moveEvent(QMoveEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::moveEvent(event);
    followOutsideChange("ShareScreenWidget::moveEvent:");
}

void ShareScreenWidget::resizeEvent(QResizeEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::resizeEvent(event);
    m_headBar->move((width() - 2 - m_headBar->width()) / 2, 0);
    followOutsideChange("ShareScreenWidget::resizeEvent:");
}

void ShareScreenWidget::closeEvent(QCloseEvent *event)
{
    onEndClicked();
    event->accept();
}
