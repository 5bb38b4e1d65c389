#include "view/snapshootview/snappopupmenu.h"

#include "notificationcenter.h"
#include "view/common/uisettings.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kSnappopupMenuChatSource[] = "im";
const int kSnappopupMenuButtonHeight = 35;

const char kSnappopupMenuButtonStyle[]
        = "QPushButton { border: none; background-color: transparent; font-size: 14px;"
          "color:#ffffff;} QPushButton:hover {border: none; background-color: transparent; "
          "font-size:14px; color:#5280FB;} ";

} // namespace

SnappopupMenu::SnappopupMenu(QWidget *parent)
    : BasePopupView(parent)
{
    // It hides rather than closes: the button shows it again and again.
    setKeepOpen(true);
}

void SnappopupMenu::setSelfDefineLayout(QFrame *centerFrame)
{
    auto *panel = new QFrame(centerFrame);
    panel->setObjectName(QStringLiteral("1v1classchatpopview"));
    panel->setFixedSize(size());
    panel->setStyleSheet(QStringLiteral(
            "#1v1classchatpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    auto *layout = new QVBoxLayout(panel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_snapButton = createMenuButton(uiText("chatviewsnap"));
    m_scanUploadButton = createMenuButton(uiText("qrcodeupload"));
    connect(m_snapButton, &QPushButton::clicked, this, &SnappopupMenu::slot_onNormalSnapBtnClicked);
    connect(m_scanUploadButton,
            &QPushButton::clicked,
            this,
            &SnappopupMenu::slot_onScanUploadBtnClicked);

    layout->addStretch();
    layout->addSpacing(2);
    layout->addWidget(m_snapButton);
    layout->addWidget(m_scanUploadButton);
    layout->addSpacing(5);
    layout->addStretch();
    SetTrackMouse(true);
}

QPushButton *SnappopupMenu::createMenuButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(kSnappopupMenuButtonHeight);
    button->setStyleSheet(QLatin1String(kSnappopupMenuButtonStyle));
    return button;
}

void SnappopupMenu::slot_onNormalSnapBtnClicked()
{
    FrameBase::hide();
    emit NotificationCenter::instance()->signal_takeSnapshot(
            QLatin1String(kSnappopupMenuChatSource));
}

void SnappopupMenu::slot_onScanUploadBtnClicked()
{
    FrameBase::hide();
    emit NotificationCenter::instance()->signal_scanuploadshot(
            QLatin1String(kSnappopupMenuChatSource));
}

bool SnappopupMenu::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        FrameBase::hide();
        return true;
    }
    return BasePopupView::event(event);
}

void SnappopupMenu::mouseEnter()
{
    // Over the menu it stays as it is.
}

void SnappopupMenu::mouseLeave()
{
    FrameBase::hide();
}
