#pragma once

#include "adapter/recorderadapter/subwindowregistration.h"

#include <QDialog>

#include <functional>

/*
 * The base of the program's dialogs: a plain QDialog that can enter its window
 * into the teacher's class recording, and whose modal runs can be answered by
 * a test.
 */
class DialogBase : public QDialog
{
    Q_OBJECT

public:
    // Called with the dialog once a modal run has shown it, from inside the
    // run, so that the caller can press a button or close it.
    using ModalHook = std::function<void(QDialog *dialog)>;

    explicit DialogBase(QWidget *parent = nullptr);

    // As FrameBaseEx::notifySubWindowCreate().
    void notifySubWindowCreate() { m_subWindow.registerWindow(this); }

    // Test seam: with a hook set, every modal run of a DialogBase is handed to
    // it, so that no test waits on a user. An empty hook removes it.
    static void setModalHook(ModalHook hook);

public slots:
    int exec() override;

protected:
    // show() for a dialog that a peer's message opens: while another program
    // is the active one, the dialog shows without taking the focus from it.
    void showWithoutTakingFocus();
    // exec() for such a dialog: while another program is the active one, it
    // shows as showWithoutTakingFocus() does and runs as a plain window, not
    // blocking the rest of the program.
    int execWithoutTakingFocus();

    // For runs that wait in an event loop of their own rather than exec():
    // hands the dialog to the hook once that loop runs.
    void announceModalRun();
    // A dialog over the class room floats at the pop-up level, above the
    // room's floating frames, which are kept above the room: one of the room's
    // level would lie under them, partly covered.
    void takeRaisedLevel();

private:
    SubWindowRegistration m_subWindow;
};
