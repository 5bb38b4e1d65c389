#include "modules/screenshare/screensharescribble.h"

#include "utils/mac/machelper.h"
#include "utils/viewutility/translucency.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>

namespace {
Q_LOGGING_CATEGORY(lcScribbleLayer, "classdesk.screenshare")
}

ScreenshareScribble::ScreenshareScribble(QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    m_seeThrough = testAttribute(Qt::WA_TranslucentBackground);
    showScreenBeneath(false);
}

ScreenshareScribble::~ScreenshareScribble()
{
    qCDebug(lcScribbleLayer) << "life-cycle:~ScreenshareScribble";
}

void ScreenshareScribble::setScribbleMode(bool drawing)
{
    showScreenBeneath(drawing);
    machelper::setMacWindowIgnoresMouseEvents(this, !drawing);
}

void ScreenshareScribble::showScreenBeneath(bool drawing)
{
    if (m_seeThrough)
        return;
    m_screenBeneath = QPixmap();
    if (!drawing) {
        setMask(translucency::nothingShown());
        return;
    }
    // The still is taken while the layer shows nothing, so it is the screen
    // alone (with the share's own bars, which lie above the layer anyway).
    if (QScreen *screen = QGuiApplication::screenAt(geometry().center())) {
        const QPoint origin = pos() - screen->geometry().topLeft();
        m_screenBeneath = screen->grabWindow(0, origin.x(), origin.y(), width(), height());
    }
    clearMask();
    update();
}

void ScreenshareScribble::paintEvent(QPaintEvent *event)
{
    if (!m_screenBeneath.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_screenBeneath);
    }
    QFrame::paintEvent(event);
}

void ScreenshareScribble::closeEvent(QCloseEvent *event)
{
    qCDebug(lcScribbleLayer) << "ScreenshareScribble::closeEvent";
    event->ignore();
}
