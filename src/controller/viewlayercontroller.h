#pragma once

class QWidget;

class ViewLayerController
{
public:
    // Asks for a window level of the widget's native window; higher levels
    // float above lower ones, 0 is the normal level.
    static void setWindowLayerForMac(QWidget *widget, int level);
};
