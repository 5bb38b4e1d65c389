#include "viewlayercontroller.h"

#include <QtGlobal>

void ViewLayerController::setWindowLayerForMac(QWidget *widget, int level)
{
    // Window levels are the platform helpers' to apply; until they stand the
    // request has no effect.
    Q_UNUSED(widget)
    Q_UNUSED(level)
}
