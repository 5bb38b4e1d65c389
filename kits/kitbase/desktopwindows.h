#pragma once

#include <QString>
#include <QVector>

namespace KitBase {

// A top-level window of the X display a share could capture.
struct TitledWindow
{
    quint32 id = 0;
    QString title;
};

// The shown top-level windows with a title, of every program (ours too): the
// window manager's client list, or without one the root's mapped children.
// Empty where there is no X display. Asks the display over a connection of
// its own, so any thread.
QVector<TitledWindow> titledWindows();

} // namespace KitBase
