#pragma once

#include <QObject>

/*
 * The random roll call of the class board: made by every board's
 * constructor, entered while a waiting or ongoing class room is entered and
 * left before the board leaves it. The roll-call session and its windows
 * come with the roll call's own work; here only the calls the boards make.
 */
class RandomRollCallManger : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Roll-call messages are handled from now on.
    void enterRoom() {}
    // Undoes enterRoom(); harmless when not entered.
    void leaveRoom() {}
    void startRandomCallByTeacher() {}
    void closeView() {}
};
