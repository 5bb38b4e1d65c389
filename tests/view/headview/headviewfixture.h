#pragma once

#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"

// The current user and class of a test's context, as the header bar reads
// them.
namespace HeadViewFixture {

// The user "me" of that type, with the class controller of its role.
inline void setUser(ClientContext *context, const QString &type)
{
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
    delete context->classController;
    if (type == QLatin1String("teacher"))
        context->classController = new TeacherClassController(context);
    else if (type == QLatin1String("assistant"))
        context->classController = new AssistantClassController(context);
    else
        context->classController = new StudentClassController(context);
}

// A fresh class "c1" of that status. Replacing the record resets the app
// mode: set it afterwards.
inline ClassEntry *setClass(ClientContext *context, int status)
{
    delete context->currentClass;
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    context->currentClass->setParent(context);
    context->currentClass->status = status;
    return context->currentClass;
}

} // namespace HeadViewFixture
