#include "dragbarbutton.h"

#include "view/common/uisettings.h"

#include <QToolButton>

QToolButton *
makeDragBarButton(QWidget *parent, const QString &objectName, const QString &toolTipKey)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    if (!toolTipKey.isEmpty())
        button->setToolTip(UISettings::soleInstance()->getString(toolTipKey));
    return button;
}
