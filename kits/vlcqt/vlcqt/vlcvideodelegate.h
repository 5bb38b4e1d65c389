#pragma once

class QWidget;

/*
 * Where a player shows its pictures. The player asks on the GUI thread, each
 * time pictures start coming, and paints them, scaled to fit, in a child of
 * the widget it is given, below the widget's other children.
 */
class VlcVideoDelegate
{
public:
    virtual ~VlcVideoDelegate() = default;

    // The widget to show the pictures in; null shows them nowhere.
    virtual QWidget *request() = 0;
    // The pictures stopped coming, or the player let this delegate go.
    virtual void release() = 0;
};
