#pragma once

#include "view/common/basepopupview.h"

class QPushButton;

/*
 * The menu under the 1-to-1 chat's snapshot button: "Snapshot" starts a
 * region screenshot for the chat, "Scan upload" opens the QR-code page for a
 * phone's picture. Both leave through the notification hub. Made once by
 * its button (which sets the initial size and calls setup()), then shown and
 * hidden many times: it hides when clicked, when its window is deactivated
 * and when the pointer leaves it. GUI thread.
 */
class SnappopupMenu : public BasePopupView
{
    Q_OBJECT

public:
    explicit SnappopupMenu(QWidget *parent);

    QPushButton *createMenuButton(const QString &text);

    QPushButton *snapButton() const { return m_snapButton; }
    QPushButton *scanUploadButton() const { return m_scanUploadButton; }

public Q_SLOTS:
    void slot_onNormalSnapBtnClicked();
    void slot_onScanUploadBtnClicked();

protected:
    bool event(QEvent *event) override;
    void mouseEnter() override;
    void mouseLeave() override;
    void setSelfDefineLayout(QFrame *centerFrame) override;

private:
    QPushButton *m_snapButton = nullptr;
    QPushButton *m_scanUploadButton = nullptr;
};
