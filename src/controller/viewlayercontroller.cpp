#include "viewlayercontroller.h"

#include "utils/mac/machelper.h"

void ViewLayerController::setWindowLayerForMac(QWidget *widget, int level)
{
    machelper::setMacWindowLevelInt(widget, level);
}
