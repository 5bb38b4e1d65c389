#pragma once

#include "view/common/framebase.h"

#include <QPointer>

class ClassEntry;
class QFrame;
class QPropertyAnimation;
class QPushButton;

/*
 * The big "Start" button the teacher sees in the middle of the class room
 * while the class waits to start. A click does not start the class: it asks
 * the header bar to (NotificationCenter::signal_CenterClassBtnClicked), so
 * that the one start flow runs. Once the class has started the view flies
 * into the header bar's start button and deletes itself; a start that fails
 * or is cancelled makes it usable again.
 *
 * Created, placed, hidden and reset by the teacher's class board. GUI thread.
 */
class StartClassCenterView : public FrameBase
{
    Q_OBJECT

public:
    // The view is placed over the middle of buddy, which it does not own.
    StartClassCenterView(QWidget *buddy, QWidget *parent);
    ~StartClassCenterView() override;

    // Builds the widgets, leaves the view hidden and listens to the results
    // of starting the class.
    void setup();
    void showStartClassBtn();
    void hideStartClassBtn();
    // Centres the view over the buddy again.
    void adjustDisplayPos();
    // Gather mode covers the board: the shown view becomes see-through, and
    // opaque again afterwards. A hidden view is left alone.
    void tempHideBtn();
    void recoverBtnFromTempHide();
    // Flies the view to target (global coordinates), then deletes it.
    void showAnimation(const QPoint &target);
    // Hides the view for good; its owner deletes it.
    void reset();

public Q_SLOTS:
    void slot_StartClassClick();
    void slot_AnimationFinished();

private Q_SLOTS:
    void onStartClassResult(const ClassEntry *entry, int result);

private:
    void stopListening();
    void setOpacityWhenVisible(const char *operation, qreal opacity);

    QPushButton *m_button = nullptr;
    QFrame *m_innerFrame = nullptr;
    QWidget *m_buddy = nullptr;
    QPointer<QPropertyAnimation> m_showAnimation;
    bool m_reset = false;
};
