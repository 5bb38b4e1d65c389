#include "view/sharescreenview/sharescreenwidget.h"

#include "view/common/uisettings.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>

namespace {

const int kBarHeight = 36;
const QSize kDefaultArea(960, 540);
const QColor kBorderColour(0x52, 0x80, 0xFB);

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

ShareScreenWidget::ShareScreenWidget(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_bar(new QWidget(this))
    , m_soundBox(new QCheckBox(text("shareComputerSound"), m_bar))
    , m_stopButton(new QPushButton(text("stopShareScreen"), m_bar))
{
    setObjectName(QStringLiteral("shareScreenWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_bar->setObjectName(QStringLiteral("shareScreenBar"));
    m_bar->setAutoFillBackground(true);
    m_soundBox->setObjectName(QStringLiteral("shareComputerSoundBox"));
    m_stopButton->setObjectName(QStringLiteral("stopShareScreenButton"));
    auto *layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->addWidget(m_soundBox);
    layout->addStretch(1);
    layout->addWidget(m_stopButton);
    layout->addWidget(new QSizeGrip(m_bar), 0, Qt::AlignBottom | Qt::AlignRight);
    connect(m_soundBox, &QCheckBox::toggled, this, [this](bool on) {
        m_shareComputerSound = on;
        Q_EMIT signal_SetAudioSpeakerCapture(on);
    });
    connect(m_stopButton,
            &QPushButton::clicked,
            this,
            &ShareScreenWidget::signal_ShareAreaCancelled);

    QSize area = kDefaultArea;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = area.boundedTo(screen->availableSize()
                              - QSize(2 * kBorder, 2 * kBorder + kBarHeight));
    resize(area.width() + 2 * kBorder, area.height() + 2 * kBorder + kBarHeight);
}

QRect ShareScreenWidget::getShareArea() const
{
    return innerRect().translated(geometry().topLeft());
}

QRect ShareScreenWidget::innerRect() const
{
    return QRect(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder - kBarHeight);
}

void ShareScreenWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(kBorderColour, kBorder);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const int half = kBorder / 2;
    painter.drawRect(
            QRect(0, 0, width(), height() - kBarHeight).adjusted(half, half, -half, -half));
}

void ShareScreenWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    reportArea();
}

void ShareScreenWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
    // Only the border and the bar take the mouse: the shared area stays
    // usable beneath the frame.
    setMask(QRegion(rect()) - QRegion(innerRect()));
    reportArea();
}

void ShareScreenWidget::mousePressEvent(QMouseEvent *event)
{
    m_dragOffset = event->globalPos() - pos();
}

void ShareScreenWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - m_dragOffset);
}

void ShareScreenWidget::reportArea()
{
    const QRect area = getShareArea();
    if (area == m_reportedArea || area.width() <= 0 || area.height() <= 0)
        return;
    m_reportedArea = area;
    Q_EMIT signal_ShareAreaChanged(area.x(), area.y(), area.width(), area.height());
}
