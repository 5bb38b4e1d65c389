#pragma once

#include <QObject>

/*
 * The dice tool's windows and messages. Not built yet: it opens no dice.
 */
class DiceDialogManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void reset() {}
};
