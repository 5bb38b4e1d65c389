#include "dialogbase.h"

#include "controller/viewlayercontroller.h"
#include "utils/utility.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {

const int kRaisedWindowLevel = 102;

DialogBase::ModalHook &modalHook()
{
    static DialogBase::ModalHook hook;
    return hook;
}

} // namespace

DialogBase::DialogBase(QWidget *parent)
    : QDialog(parent)
{}

void DialogBase::setModalHook(ModalHook hook)
{
    modalHook() = std::move(hook);
}

int DialogBase::exec()
{
    // A termination signal ends the boxes that are open; one opened after it
    // would hold the program's end until somebody answers it.
    if (isExitingApp())
        return QDialog::Rejected;
    announceModalRun();
    return QDialog::exec();
}

void DialogBase::showWithoutTakingFocus()
{
    if (QGuiApplication::applicationState() == Qt::ApplicationActive || isVisible()) {
        show();
        return;
    }
    // Mapped with a user time of 0, which tells the window manager not to
    // focus it. Qt's platform reads the property at each show; the widget
    // attribute reaches it only when set before the native window is made.
    winId();
    QWindow *handle = windowHandle();
    handle->setProperty("_q_showWithoutActivating", true);
    show();
    handle->setProperty("_q_showWithoutActivating", QVariant());
}

int DialogBase::execWithoutTakingFocus()
{
    // Qt's X11 platform asks the window manager to activate a modal window as
    // soon as it is mapped, and the window manager grants an application that
    // request: shown modally, a dialog opened while the user works in another
    // program would take her focus, and her windows would lose their place
    // above. Shown first as a plain window, it stays where the window manager
    // puts it; exec() then runs on the shown window without making it modal.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        showWithoutTakingFocus();
    return exec();
}

void DialogBase::announceModalRun()
{
    if (!modalHook())
        return;
    // A zero timer fires inside the run's event loop, after the show.
    QTimer::singleShot(0, this, [this] {
        if (const ModalHook hook = modalHook())
            hook(this);
    });
}

void DialogBase::takeRaisedLevel()
{
    ViewLayerController::setWindowLayerForMac(this, kRaisedWindowLevel);
}
