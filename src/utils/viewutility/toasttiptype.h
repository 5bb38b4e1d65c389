#pragma once

// How a toast over the main window ends; see ToastTipManager.
enum EToastTipType {
    // Closes itself after its time.
    ToastTip_Auto = 0,
    // Stays until closed by its id.
    ToastTip_Manual = 1,
    // Stays until closed; shows the button of its action, when it has one.
    ToastTip_Action = 2,
};
