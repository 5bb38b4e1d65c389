#pragma once

#include "dialogbase.h"
#include "view/common/ninepatch.h"

#include <QStringList>

#include <functional>

class QEventLoop;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

enum E_ConfirmDlgType {
    // A message with an OK button.
    ConfirmDlg_Tip = 1,
    // A question with OK and Cancel.
    ConfirmDlg_OkCancel = 2,
};

/*
 * The program's message and question dialog: a message, optional hint lines
 * under it and a row of buttons (further buttons from buttonTexts, then
 * Cancel and OK), on a card with a shadow.
 *
 * exec() runs it as the main window's one shown dialog: it returns 0 at once,
 * showing nothing, while the program may be quitting (mbPossibleQuit), when
 * there is no main window or while the main window already shows a dialog.
 * A modal dialog runs QDialog's modal loop; another shows itself raised and
 * waits in a loop of its own. Closing the dialog by any other means than a
 * button ends the run with no button chosen.
 */
class ConfirmDialog : public DialogBase
{
    Q_OBJECT

public:
    // The button codes handed to the result callback.
    enum ButtonCode {
        NoButton = -1,
        CancelButton = 0,
        OkButton = 1,
        // Further buttons are numbered from here, in the order given.
        FirstExtraButton = 2,
    };
    using ResultCallback = std::function<void(ConfirmDialog *dialog, int button, void *userData)>;

    ConfirmDialog(QWidget *parent,
                  E_ConfirmDlgType type,
                  bool modal,
                  const QStringList &buttonTexts,
                  const QStringList &hintTexts);

    // The caller deletes the dialog (deleteLater() after exec()).
    static ConfirmDialog *createInst(QWidget *parent,
                                     E_ConfirmDlgType type,
                                     bool modal,
                                     const QStringList &buttonTexts,
                                     const QStringList &hintTexts);

    virtual void setText(const QString &text);
    QString text() const;
    void setOkText(const QString &text);
    void setCancelText(const QString &text);
    void setOKButtonVisible(bool visible);
    void setCancelButtonVisible(bool visible);
    // Run after the dialog has closed, with the button chosen.
    void setCallback(ResultCallback callback, void *userData = nullptr);

    // Closes the dialog when the seconds have run out, showing the time left
    // in the text of "largeclassStudentSignInDlg".
    void setAutoExit(int seconds);
    // The countdown's tick (1000 ms); tests shorten it.
    void setCountdownInterval(int ms);

    bool selectOk() const { return m_chosen == OkButton; }
    // True when the button of that name closed the dialog: "ok", "cancel" or
    // the object name of a further button (its text).
    bool selectButton(const QString &name) const;
    int chosenButton() const { return m_chosen; }

    // Set while the program may be quitting: no dialog shows then.
    static bool mbPossibleQuit;

public slots:
    int exec() override;
    // As if the user pressed OK, also when the button is hidden.
    void clickOk();
    void slot_onTimerAutoExit();

protected:
    int remainingSeconds() const { return m_remainingSeconds; }
    void setRemainingSeconds(int seconds) { m_remainingSeconds = seconds; }
    void startCountdown(int seconds);
    // One tick of the countdown.
    virtual void onCountdownTick() { slot_onTimerAutoExit(); }

    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addTextLabel(const QString &name, const QString &text);
    QPushButton *addButton(const QString &name, const QString &text, int code, bool primary);
    // Widens the card for a row of many buttons, then fits the height.
    void fitToContents();
    void choose(int code, const QString &name);
    int runInOwnLoop();

    bool m_modal;
    QLabel *m_textLabel = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    int m_chosen = NoButton;
    QString m_chosenName;
    ResultCallback m_callback;
    void *m_callbackData = nullptr;
    QTimer *m_countdown = nullptr;
    int m_remainingSeconds = 0;
    QEventLoop *m_ownLoop = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    NinePatchBackground m_shadow;
};

/*
 * A confirm dialog that counts down: its text holds %1 for the seconds left,
 * and it closes itself when they reach 0.
 */
class ConfirmDialogWidthTime : public ConfirmDialog
{
    Q_OBJECT

public:
    using ConfirmDialog::ConfirmDialog;

    static ConfirmDialogWidthTime *createInst(QWidget *parent,
                                              E_ConfirmDlgType type,
                                              bool modal,
                                              const QStringList &buttonTexts,
                                              const QStringList &hintTexts);

    // The text with %1 for the seconds left.
    void setText(const QString &text) override;
    void setWaitTime(int seconds);

protected:
    void onCountdownTick() override;

private:
    void showRemaining();

    QString m_template;
};
