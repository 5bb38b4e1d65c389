#include "view/previewframe/previewcontrolbardropdownmenu.h"

#include "view/common/uisettings.h"

#include <QPushButton>

namespace {

constexpr int kPreviewControlBarDropdownMenuWidth = 90;
constexpr int kPreviewControlBarDropdownMenuHeight = 180;
constexpr unsigned int kPreviewControlBarDropdownMenuAmounts[] = {5, 10, 15, 20};

} // namespace

PreviewControlBarDropdownMenu::PreviewControlBarDropdownMenu(QWidget *parent)
    : DropdownMenu(parent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kPreviewControlBarDropdownMenuWidth, kPreviewControlBarDropdownMenuHeight);
    for (const unsigned int amount : kPreviewControlBarDropdownMenuAmounts) {
        const QString key = QStringLiteral("previewControlbarDropdown%1Rewards").arg(amount);
        QPushButton *item = addMenuButton(UISettings::soleInstance()->getString(key));
        connect(item, &QPushButton::clicked, this, [this, amount] {
            Q_EMIT signal_reward(amount);
        });
    }
}
