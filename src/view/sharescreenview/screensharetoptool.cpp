#include "view/sharescreenview/screensharetoptool.h"

#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/windowshape.h"
#include "view/sharescreenview/sharescreenbutton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcScreenshareTopTool, "classdesk.view.screensharetoptool")

namespace {

const int kExpandedHeight = 44;
const QSize kFolded(44, 24);

} // namespace

ScreenshareTopTool::ScreenshareTopTool(QWidget *parent, bool computerSoundOffered)
    : QWidget(parent)
    , m_computerSoundOffered(computerSoundOffered)
{
    setup();
}

void ScreenshareTopTool::setup()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("screenshareTopToolBackground"));
    m_background->setStyleSheet(QStringLiteral("background-color:#3B3F52;border-radius:6px;"));
    auto *layout = new QHBoxLayout(m_background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_controls = ScreenshareControls::create(m_background, layout);
    connect(m_controls.computerSound,
            &ShareScreenButton::signal_Clicked,
            this,
            &ScreenshareTopTool::slot_mixSpeakerClicked);
    connect(m_controls.newShare,
            &ShareScreenButton::signal_Clicked,
            this,
            &ScreenshareTopTool::slot_newScreenshareClicked);
    connect(m_controls.end, &QToolButton::clicked, this, &ScreenshareTopTool::slot_closeClicked);
    m_controls.computerSound->setVisible(m_computerSoundOffered);
    updateButtonImages();
    setClassElapsedSeconds(0);
    // The bar over the shared screen is its rounded background alone.
    WindowShape::follow(this, {m_background})->roundCorners(6, WindowShape::Corners::All);

    showTopTool(true);
}

void ScreenshareTopTool::setClassElapsedSeconds(int seconds)
{
    m_elapsedSeconds = seconds;
    if (m_clockTimer)
        return;
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &ScreenshareTopTool::slot_updateColockLabel);
    m_clockTimer->start();
}

void ScreenshareTopTool::setMixSpeaker(bool on)
{
    if (!m_computerSoundOffered)
        return;
    m_computerSoundOn = on;
    updateComputerSoundIcon(on);
    Q_EMIT signal_mixSpeaker(on);
}

void ScreenshareTopTool::showTopTool(bool expand)
{
    if (!m_background || !m_controls.computerSound || !m_controls.pullDown)
        return;
    if (m_collapseTimerId) {
        killTimer(m_collapseTimerId);
        m_collapseTimerId = 0;
    }
    if (expand == m_expanded)
        return;
    m_expanded = expand;
    const int expandedWidth = m_computerSoundOffered ? 417 : 330;
    const QSize size = expand ? QSize(expandedWidth, kExpandedHeight) : kFolded;
    // The bar keeps its centre.
    const int shift = (kFolded.width() - expandedWidth) / 2;
    setFixedSize(size);
    m_background->setFixedSize(size);
    move(x() + (expand ? shift : -shift), y());
    m_controls.showExpanded(expand, m_computerSoundOffered);
}

ShareScreenButton *ScreenshareTopTool::createButton(const QString &text)
{
    return createShareScreenButton(m_background, text);
}

void ScreenshareTopTool::updateButtonImages()
{
    m_controls.updateButtonImages(m_computerSoundOn);
}

void ScreenshareTopTool::updateComputerSoundIcon(bool on)
{
    m_controls.updateComputerSoundIcon(on);
}

void ScreenshareTopTool::slot_mixSpeakerClicked()
{
    m_computerSoundOn = !m_computerSoundOn;
    updateComputerSoundIcon(m_computerSoundOn);
    Q_EMIT signal_mixSpeaker(m_computerSoundOn);
}

void ScreenshareTopTool::slot_newScreenshareClicked()
{
    // The click returns before the controller opens its picker.
    QTimer::singleShot(0, this, [this] { Q_EMIT signal_newScreenshare(); });
}

void ScreenshareTopTool::slot_closeClicked()
{
    qCDebug(lcScreenshareTopTool) << "ScreenshareTopTool::slot_closeClicked";
    Q_EMIT signal_closeScreenshare();
}

void ScreenshareTopTool::slot_updateColockLabel()
{
    if (!m_controls.clock)
        return;
    ++m_elapsedSeconds;
    m_controls.clock->setText(formatClassClock(m_elapsedSeconds));
}

void ScreenshareTopTool::timerEvent(QTimerEvent *event)
{
    if (!m_collapseTimerId || event->timerId() != m_collapseTimerId)
        return;
    showTopTool(false);
    // The window system redraws the folded bar only on a new show.
    hide();
    show();
}

void ScreenshareTopTool::mousePressEvent(QMouseEvent *event)
{
    if (!m_movable)
        return;
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPos = QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
    }
}

void ScreenshareTopTool::mouseReleaseEvent(QMouseEvent *)
{
    if (m_movable)
        m_dragging = false;
}

void ScreenshareTopTool::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_movable || !m_dragging)
        return;
    const QPoint local(qRound(event->localPos().x()), qRound(event->localPos().y()));
    QPoint proposed = pos() + (local - m_pressPos);
    int x = proposed.x();
    int y = proposed.y();
    if (!isAcceptMoved(x, y, geometry()))
        return;
    move(x, y);
    update();
}

void ScreenshareTopTool::enterEvent(QEvent *event)
{
    showTopTool(true);
    QWidget::enterEvent(event);
}
