#include "modules/screenshare/screensharescribble.h"

#include "utils/mac/machelper.h"

#include <QCloseEvent>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcScribbleLayer, "classdesk.screenshare")
}

ScreenshareScribble::ScreenshareScribble(QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

ScreenshareScribble::~ScreenshareScribble()
{
    qCDebug(lcScribbleLayer) << "life-cycle:~ScreenshareScribble";
}

void ScreenshareScribble::setScribbleMode(bool drawing)
{
    machelper::setMacWindowIgnoresMouseEvents(this, !drawing);
}

void ScreenshareScribble::closeEvent(QCloseEvent *event)
{
    qCDebug(lcScribbleLayer) << "ScreenshareScribble::closeEvent";
    event->ignore();
}
