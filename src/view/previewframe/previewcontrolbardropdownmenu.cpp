#include "view/previewframe/previewcontrolbardropdownmenu.h"

#include "view/common/uisettings.h"

#include <QPushButton>

namespace {

constexpr int kControlBarMenuWidth = 90;
constexpr int kControlBarMenuHeight = 180;
constexpr unsigned int kDropdownMenuAmounts[] = {5, 10, 15, 20};

} // namespace

PreviewControlBarDropdownMenu::PreviewControlBarDropdownMenu(QWidget *parent)
    : DropdownMenu(parent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kControlBarMenuWidth, kControlBarMenuHeight);
    for (const unsigned int amount : kDropdownMenuAmounts) {
        const QString key = QStringLiteral("previewControlbarDropdown%1Rewards").arg(amount);
        QPushButton *item = addMenuButton(UISettings::soleInstance()->getString(key));
        connect(item, &QPushButton::clicked, this, [this, amount] {
            Q_EMIT signal_reward(amount);
        });
    }
}
