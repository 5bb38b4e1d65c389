#include "view/exploreframe/usertoolcasepopup.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "profile.h"

UserToolCasePopup::UserToolCasePopup(QWidget *parent)
    : BasePopupView(parent)
{}

QStringList UserToolCasePopup::rowNames()
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!entry || entry->status != 2)
        return {};
    const QStringList listed
            = Profile::instance()->getStringArray(QStringLiteral("ui.controlBar.buttons"));
    QStringList rows;
    if (listed.contains(QLatin1String("authorizeAll")))
        rows << QStringLiteral("authorizeAllButton") << QStringLiteral("unauthorizeAll");
    if (listed.contains(QLatin1String("rewardAll")))
        rows << QStringLiteral("rewardAllButton");
    return rows;
}
