#pragma once

#include "view/common/basepopupview.h"

#include <QPushButton>

class QLabel;

/*
 * The special-room menu beside the tool case: the stage room, the rostrum
 * room and the eye exercises, each a web page of the class configuration that
 * opens as an online document on the board.
 */
class XRoomPopUp : public BasePopupView
{
    Q_OBJECT

public:
    enum RoomType {
        StageRoom = 0,
        RostrumRoom = 1,
        EyeExercisesRoom = 2,
    };

    explicit XRoomPopUp(QWidget *parent);
    ~XRoomPopUp() override;

    void setSelfDefineLayout(QFrame *centerFrame) override;
    QPushButton *createControlButton(const QString &textKey, const QString &icon);
    void openRoom(const int type);

Q_SIGNALS:
    // Before the eye exercises open: the courseware right a student holds
    // is to be withdrawn.
    void signal_cancelCoursewareAuth();

public Q_SLOTS:
    void slot_onStageBtnClicked();
    void slot_onRostrumBtnClicked();
    void slot_onEyeExercisesBtnClicked();
};

// A room of the special-room menu: its picture above its name.
class XRoomButton : public QPushButton
{
    Q_OBJECT

public:
    XRoomButton(const QString &iconPath, const QString &text, QWidget *parent);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_textLabel = nullptr;
};
