#include "checkupdatedialog.h"

CheckUpdateDialog::CheckUpdateDialog(bool hasUpdate, bool needCancelButton, QWidget *parent)
    : DialogBase(parent)
    , m_hasUpdate(hasUpdate)
    , m_needCancelButton(needCancelButton)
{
    setObjectName(QStringLiteral("CheckUpdateDialog"));
}
