// ClassBoard: the online-test windows every board closes.

#include "view/classboard/classboard.h"

#include "view/dialog/webonlinetestdialog.h"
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
