#include "dialogbase.h"

#include "controller/viewlayercontroller.h"
#include "utils/utility.h"

#include <QTimer>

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
