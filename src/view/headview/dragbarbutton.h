#pragma once

#include <QString>

class QToolButton;
class QWidget;

// A title-bar button of the drag bars: no keyboard focus, the text of
// toolTipKey (none for an empty key) as its tool tip.
QToolButton *makeDragBarButton(QWidget *parent,
                               const QString &objectName,
                               const QString &toolTipKey = QString());
