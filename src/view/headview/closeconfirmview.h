#pragma once

#include "view/dialog/dialogbase.h"

class QLabel;
class QPushButton;

/*
 * The menu that drops down under the header bar's exit button when a teacher
 * leaves an ongoing class: end the class, leave for now, cancel. It only
 * reports the choice (one signal each, just before it closes); closing it in
 * any way, a click elsewhere included, emits finished(). Made once by the
 * header bar and reused; GUI thread.
 */
class CloseConfirmView : public DialogBase
{
    Q_OBJECT

public:
    // Which buttons ShowType() offers besides cancel.
    enum ShowBits {
        ShowEnd = 1,
        ShowLeave = 2,
    };

    explicit CloseConfirmView(QWidget *parent = nullptr);

    // Shows the buttons of bits under anchor; without an anchor the menu
    // keeps its previous position.
    void ShowType(int bits, const QWidget *anchor);

signals:
    void signal_endClass();
    void signal_exitClass();
    void signal_cancel();

private slots:
    void slot_btnclicked();

protected:
    bool event(QEvent *event) override;

private:
    QPushButton *createBtn(const QString &name);
    void setLeaveButtonName(const QString &name);
    // Sizes the buttons to their texts; the view's width around them.
    int viewWidth();

    QPushButton *m_endButton = nullptr;
    QPushButton *m_leaveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_background = nullptr;
};
