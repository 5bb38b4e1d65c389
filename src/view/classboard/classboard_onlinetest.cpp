// ClassBoard: the online-test windows every board closes, and what both
// boards share of the class tools and the red-packet game.

#include "view/classboard/classboard.h"

#include "modules/red_packet/redpacketdialog.h"
#include "view/classboard/classboard_p.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/diceview/dicedialogmanager.h"
#include "view/popup/webonlinetestpopup.h"

void ClassBoard::closeOnlineTestDialog(bool fromPage)
{
    if (!m_onlineTestDialog)
        return;
    if (fromPage)
        m_onlineTestDialog->setSilentClose(true);
    m_onlineTestDialog->closePopup();
    m_onlineTestDialog = nullptr;
}

void ClassBoard::closeOnlineTestPopup()
{
    if (!m_onlineTestPopup)
        return;
    m_onlineTestPopup->closePopup();
    m_onlineTestPopup = nullptr;
}

void ClassBoard::resetDiceAndOnlineTest()
{
    if (m_diceDialogManager)
        m_diceDialogManager->reset();
    closeOnlineTestPopup();
    closeOnlineTestDialog(false);
}

RedPacketDialog *ClassBoard::redPacketDialogOrWarn() const
{
    if (!m_ovRedPacketDialog)
        qCWarning(lcClassBoard) << "m_ovRedPacketDialog is null";
    return m_ovRedPacketDialog;
}
