#pragma once

#include <QObject>

/*
 * The application-wide event filter: a keyboard shortcut aimed at a push
 * button also emits the button's clicked(false) at once. Consumes nothing.
 */
class ApplicationEventFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override;
};
