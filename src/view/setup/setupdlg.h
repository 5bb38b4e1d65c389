#pragma once

#include "view/dialog/dialogbase.h"

class QButtonGroup;
class QPushButton;
class QStackedWidget;
class DragBase;

/*
 * The in-class settings dialog: a frameless modal window with a column of
 * page buttons and the pages beside it: common (some teachers only), audio
 * and video. The page set is fixed at construction from the role and the
 * class kind; every showing opens on the video page. Closing it ends the
 * engine's device test and any remote device check.
 */
class SetupDlg : public DialogBase
{
    Q_OBJECT

public:
    explicit SetupDlg(QWidget *parent = nullptr);

    void setup() {}
    // 0 without showing anything while there is no main window or the main
    // window already tracks a dialog.
    int exec() override;
    void loadQss(bool = false);

    // Whether the current user gets the common page.
    static bool showsCommonPage();

Q_SIGNALS:
    void signal_updateUI();

public Q_SLOTS:
    void slot_updateUI();
    void slot_close();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    QWidget *makeTitleBar();
    QPushButton *CreateBtn(QWidget *parent, const QString &textKey, const QString &name);
    void addPage(QWidget *left,
                 QStackedWidget *stack,
                 const QString &textKey,
                 const QString &name,
                 QWidget *page);
    void addBtnComm(QWidget *left, QStackedWidget *stack);
    void addBtnAudio(QWidget *left, QStackedWidget *stack);
    void addBtnVideo(QWidget *left, QStackedWidget *stack);

    QButtonGroup *m_buttonGroup = nullptr;
    DragBase *m_drag = nullptr;
    QPushButton *m_videoButton = nullptr;
};
