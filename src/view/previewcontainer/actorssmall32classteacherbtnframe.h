#pragma once

#include <QFrame>

class ClassEntry;
class QToolButton;
class QVBoxLayout;

/*
 * The narrow column of class-wide buttons in front of the teacher's seat of
 * the small-class strip: switch between the five-seat and the sixteen-seat
 * layout, mute or unmute all students, authorise or withdraw all students,
 * and reward all students. The actions belong to ClassRoomExecutiveCenter
 * and to the strip's layout switch; the column owns the buttons, their looks
 * and when they show. An assistant gets only the layout button. The buttons
 * are found by object name. GUI thread only.
 */
class ActorsSmall32ClassTeacherBtnFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ActorsSmall32ClassTeacherBtnFrame(QWidget *parent);

    // Builds the buttons once; the layout button waits for the class's
    // status to show.
    virtual void setup();
    // The next setup() runs again; the buttons stay.
    virtual void reset() { m_setupDone = false; }

    void show5And16ExchangeBtn(bool show);
    // Greys the layout button out (it stays on screen) or enables it.
    void ShowChangeLayouBtn(bool enable);
    // The layout button names the layout on screen.
    void updateChangeLayouBtn(bool fiveSeat);

    QToolButton *createControlButton(const QString &name,
                                     const QString &icon,
                                     const QString &tipKey,
                                     bool checkable);
    void updateControlButton(const QString &name,
                             const QString &icon,
                             const QString &tipKey,
                             bool checkable);
    // Each state button offers what a click does next.
    void updateMuteAudioButton();
    void updateAuthorizeButton();

public Q_SLOTS:
    void slot_muteAllAudio();
    void slot_updateMuteAllAudio();
    void slot_authorizeAll();
    void slot_rewardAll();
    void slot_classStatusUpdated(const ClassEntry *entry);
    void slot_classStarted(const ClassEntry *entry);
    void slot_classEnd(const ClassEntry *entry);

private:
    // The layout button shows while the class waits or runs; the state
    // buttons follow the controller.
    void followClass(const ClassEntry *entry);
    QToolButton *button(const QString &name) const;

    QVBoxLayout *m_layout = nullptr;
    bool m_setupDone = false;
};
