#pragma once

#include <QFrame>
#include <QPoint>

class ClassBoardActionFrame;
class ClassEntry;
class QWidget;

/*
 * The bar above the class board: title, clock, network state and the action
 * buttons. Here only what the class board hands it and takes from it.
 */
class ClassBoardHeaderBar : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    virtual ClassBoardActionFrame *getActionFrame() const { return nullptr; }
    // The anchor of the board's network-bad tip; null while the bar has none.
    virtual QWidget *getNetworButton() const { return nullptr; }

    virtual void setCurrentClass(const ClassEntry *) {}
    virtual void classStatusUpdated(const ClassEntry *) {}
    virtual void classStart(const ClassEntry *) {}
    virtual void classEnd(const ClassEntry *) {}
    virtual void reset() {}
    // Where the teacher's start button sits, in global coordinates.
    virtual QPoint GetStartBtnPoint() const { return QPoint(); }
    virtual void updateRecordStatus(bool) {}

signals:
    // The user asked to start or to end the class.
    void signal_toggleClass();
};
