#pragma once

#include "view/previewframe/dropdownmenu.h"

/*
 * The reward-amount menu of the seat control bar's more button: +5, +10, +15
 * and +20 rewards, top to bottom. Showing it leaves the focus with the class
 * room.
 */
class PreviewControlBarDropdownMenu : public DropdownMenu
{
    Q_OBJECT

public:
    explicit PreviewControlBarDropdownMenu(QWidget *parent);

Q_SIGNALS:
    // An item was chosen: reward the seat's user with number.
    void signal_reward(unsigned int number);
};
