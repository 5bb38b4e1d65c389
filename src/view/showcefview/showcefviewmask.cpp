#include "showcefviewmask.h"

#include "utils/viewutility/translucency.h"
#include "view/common/giflabel.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kWhiteBoxSide = 137;
const Qt::WindowFlags kFrameless = Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;

QVBoxLayout *showCefViewMaskTightColumn(QWidget *owner)
{
    auto *column = new QVBoxLayout(owner);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

} // namespace

ShowCefViewMask::ShowCefViewMask(QWidget *parent)
    : QLabel(parent)
    , m_timer(new QTimer(this))
{
    translucency::makeTranslucent(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            this,
            &ShowCefViewMask::applicationStateChanged);
    connect(m_timer, &QTimer::timeout, this, &ShowCefViewMask::slot_timeout);

    m_backdrop = new QLabel(this);
    m_backdrop->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 100);"));
    showCefViewMaskTightColumn(this)->addWidget(m_backdrop);

    m_whiteBox = new QLabel(m_backdrop);
    m_whiteBox->setFixedSize(kWhiteBoxSide, kWhiteBoxSide);
    m_whiteBox->setStyleSheet(QStringLiteral("background-color:white;border-radius:5px;"));
    showCefViewMaskTightColumn(m_backdrop)->addWidget(m_whiteBox, 0, Qt::AlignCenter);

    auto *animation = new GifLabel(m_whiteBox);
    animation->setGifPath(QStringLiteral(":/gif/images/loading_pen.gif"));
    showCefViewMaskTightColumn(m_whiteBox)->addWidget(animation, 0, Qt::AlignCenter);
    animation->startMovie(true);
}

void ShowCefViewMask::setShowTime(int seconds)
{
    m_showTime = seconds;
    m_timer->start(seconds * 1000);
}

void ShowCefViewMask::slot_timeout()
{
    m_timer->stop();
    hide();
}

// Changing the flags hides a window: the mask keeps the visibility it had.
void ShowCefViewMask::applicationStateChanged(Qt::ApplicationState state)
{
    const bool wasVisible = isVisible();
    if (state == Qt::ApplicationActive) {
        setWindowFlags(Qt::Tool | kFrameless);
        setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    } else {
        setWindowFlags(Qt::Window | kFrameless);
    }
    setVisible(wasVisible);
}
