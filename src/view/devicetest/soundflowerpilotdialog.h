#pragma once

#include "view/dialog/dialogbase.h"

class QScrollArea;
class QToolButton;
class DialogItem;

/*
 * The guide shown when the virtual sound device did not come up: a
 * frameless, rounded window with the steps that bring it up, an OK button
 * that the page enables, and a close button. Escape does not close it; OK
 * and close both accept. GUI thread.
 */
class SoundFlowerPilotDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit SoundFlowerPilotDialog(QWidget *parent);
    ~SoundFlowerPilotDialog() override;

public slots:
    void ok();
    void slot_onCloseBtnClicked(bool);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void adjustbtnPos();

    QScrollArea *m_scrollArea;
    DialogItem *m_page;
    QToolButton *m_closeButton;
};
