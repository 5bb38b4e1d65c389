#pragma once

#include "view/dialog/dialogbase.h"

#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;

/*
 * Offers an application update with its notes, or tells the user the
 * version is the latest. It never closes itself: its owner closes and
 * deletes it on the signals, and until a button was pressed neither Escape
 * nor the window system closes it. GUI thread.
 */
class CheckUpdateDialog : public DialogBase
{
    Q_OBJECT

public:
    CheckUpdateDialog(bool hasUpdate, bool needCancelButton, QWidget *parent);

    void setUpdateInfoText(const QString &text);
    QString updateInfoText() const { return m_updateInfoText; }
    bool hasUpdate() const { return m_hasUpdate; }
    bool needCancelButton() const { return m_needCancelButton; }

Q_SIGNALS:
    // The main button of an offer; the flag is true for an optional update.
    void acceptUpdate(bool need_cancel_button);
    void rejectUpdate();
    void noUpdate();

public slots:
    void accepted();
    void rejected();
    // Runs as the main window's one shown dialog; 0 without showing when
    // there is no main window or it already shows one.
    int exec() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *makeButton(const QString &name, const QString &textKey, bool primary);
    void placeOverParent();

    const bool m_hasUpdate;
    const bool m_needCancelButton;
    bool m_closable = false;
    QString m_updateInfoText;
    QTextEdit *m_notes = nullptr;
};
