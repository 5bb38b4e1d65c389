#include "applicationeventfilter.h"

#include <QEvent>
#include <QPushButton>

bool ApplicationEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        if (auto *button = qobject_cast<QPushButton *>(watched))
            emit button->clicked(false);
    }
    return QObject::eventFilter(watched, event);
}
