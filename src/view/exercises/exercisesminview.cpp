#include "view/exercises/exercisesminview.h"

#include "setup/qssloader.h"
#include "view/common/uisettings.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

namespace {

Q_LOGGING_CATEGORY(lcExercisesMin, "classdesk.view.exercises.min")

constexpr int kExercisesMinViewTickMs = 1000;
constexpr int kExercisesMinViewWidth = 320;
constexpr int kExercisesMinViewHeight = 44;
constexpr int kButtonSide = 20;
constexpr int kRightGap = 10;
constexpr int kBottomGap = 20;

} // namespace

ExercisesMinView::ExercisesMinView(QWidget *parent)
    : FrameBase(parent)
{
    SetTrackVisible(true, false);
    initUI();
    setFixedSize(kExercisesMinViewWidth, kExercisesMinViewHeight);
    setObjectName(QStringLiteral("exercisesminview"));
    setStyleSheet(
            QSSLoader::instance()->loadQss(QStringLiteral(":/qss/scripts/exercisesminview.qss")));
    setAttribute(Qt::WA_DeleteOnClose);
}

ExercisesMinView::~ExercisesMinView()
{
    qCDebug(lcExercisesMin) << "ExercisesMinView::~ExercisesMinView";
    if (m_timer && m_timer->isActive())
        m_timer->stop();
}

void ExercisesMinView::initUI()
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(12, 12, 12, 12);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("exercisesminview_title"));
    layout->addWidget(m_title);
    layout->addStretch();
    m_reduction = createBtn(QStringLiteral("exercisesminview_reduction"));
    connect(m_reduction, &QToolButton::clicked, this, &ExercisesMinView::slot_btnreduction);
    layout->addWidget(m_reduction);
    m_close = createBtn(QStringLiteral("exercisesminview_close"));
    connect(m_close, &QToolButton::clicked, this, &ExercisesMinView::slot_btnclose);
    layout->addWidget(m_close);
    upageUIText();
}

QToolButton *ExercisesMinView::createBtn(const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setFixedSize(kButtonSide, kButtonSide);
    return button;
}

void ExercisesMinView::setRemainingTime(int seconds)
{
    m_remainingTime = seconds;
    upageUIText();
}

void ExercisesMinView::setContainerFrame(QWidget *frame)
{
    m_container = frame;
}

QString ExercisesMinView::titleText(int seconds)
{
    UISettings *texts = UISettings::soleInstance();
    if (seconds < 1)
        return texts->getString(QStringLiteral("exercisesminstr"));
    const QTime time = QDateTime::fromMSecsSinceEpoch(qint64(seconds) * 1000, Qt::UTC).time();
    const QString shown = time.toString(time.hour() == 0 ? QStringLiteral("mm:ss")
                                                         : QStringLiteral("HH:mm:ss"));
    return texts->getString(QStringLiteral("exercisesminstrwithTime")).arg(shown);
}

void ExercisesMinView::upageUIText()
{
    if (m_title)
        m_title->setText(titleText(m_remainingTime));
}

void ExercisesMinView::slot_timeout()
{
    const int taken = m_remainingTime--;
    if (taken >= 2) {
        upageUIText();
        return;
    }
    m_timer->stop();
    Q_EMIT signal_showNorView();
    close();
}

void ExercisesMinView::slot_btnclose()
{
    close();
}

void ExercisesMinView::slot_btnreduction()
{
    Q_EMIT signal_showNorView();
    close();
}

void ExercisesMinView::showEvent(QShowEvent *event)
{
    FrameBase::showEvent(event);
    if (!m_timer && m_remainingTime > 0) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &ExercisesMinView::slot_timeout);
        m_timer->start(kExercisesMinViewTickMs);
    }
    if (!m_container)
        return;
    const QRect frame(m_container->mapToGlobal(QPoint(0, 0)), m_container->size());
    moveGlobal(QPoint(frame.x() + frame.width() - width() - kRightGap,
                      frame.y() + frame.height() - height() - kBottomGap));
}

void ExercisesMinView::moveGlobal(const QPoint &point)
{
    if (isWindow() || !parentWidget())
        move(point);
    else
        move(parentWidget()->mapFromGlobal(point));
}

void ExercisesMinView::moveTo(QPoint point)
{
    if (m_container) {
        const QRect frame(m_container->mapToGlobal(QPoint(0, 0)), m_container->size());
        point.setX(qMax(point.x(), frame.x()));
        if (point.x() + width() > frame.x() + frame.width())
            point.setX(frame.x() + frame.width() - width());
        point.setY(qMax(point.y(), frame.y()));
        if (point.y() + height() > frame.y() + frame.height())
            point.setY(frame.y() + frame.height() - height());
    }
    moveGlobal(point);
}

bool ExercisesMinView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = true;
            m_pressPos = mouse->localPos().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            return true;
        auto *mouse = static_cast<QMouseEvent *>(event);
        moveTo(mouse->screenPos().toPoint() - m_pressPos);
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    default:
        break;
    }
    return FrameBase::event(event);
}

void ExercisesMinView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
