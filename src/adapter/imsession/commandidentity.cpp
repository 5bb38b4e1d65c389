#include "commandidentity.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/utility.h"

CommandIdentity CommandIdentity::current()
{
    CommandIdentity identity;
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return identity;
    if (const User *user = context->currentUser.data()) {
        identity.userId = replaceSpecialCharForJson(user->id);
        identity.userName = replaceSpecialCharForJson(user->name);
        identity.userType = replaceSpecialCharForJson(user->type);
    }
    if (context->currentClass)
        identity.classId = replaceSpecialCharForJson(context->currentClass->getClassId());
    return identity;
}
