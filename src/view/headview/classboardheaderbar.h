#pragma once

#include "view/common/doubleclickableframe.h"

#include <QPoint>

class ClassBoardActionFrame;
class ClassEntry;
class QWidget;

/*
 * The bar across the top of the class room, as the class room page, the
 * boards and the main views centre drive it: title, clock, start and end of
 * the class, the action buttons and the exit. The base does nothing but the
 * exit of a user who is not a teacher and the minimising; the class room's
 * own bar is LuClassBoardHeaderBar. GUI thread only.
 */
class ClassBoardHeaderBar : public DoubleClickableFrame
{
    Q_OBJECT

public:
    using DoubleClickableFrame::DoubleClickableFrame;

    // The anchor of the board's network-bad tip; null while the bar has none.
    virtual QWidget *getNetworButton() const { return nullptr; }
    // Where the teacher's start button sits, in global coordinates.
    virtual QPoint GetStartBtnPoint() const { return QPoint(); }
    virtual void setup() {}
    virtual void setupWithoutCreate() {}
    virtual void reset() {}
    virtual void setCurrentClass(const ClassEntry *) {}
    virtual void classStart(const ClassEntry *) {}
    virtual void classEnd(const ClassEntry *) {}
    virtual void classStatusUpdated(const ClassEntry *) {}
    virtual ClassBoardActionFrame *getActionFrame() const { return nullptr; }
    virtual void updateRecordStatus(bool) {}

signals:
    // The user asked to start or to end the class.
    void signal_toggleClass();

public slots:
    // Leaves the class room; asks first while the class runs, unless the
    // user is an assistant.
    virtual void exitClassRoom();
    virtual void slot_minimumSize();
};
