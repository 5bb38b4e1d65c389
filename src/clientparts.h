#pragma once

#include <QSharedPointer>

class ClassController;
class ClassReward;
class ClientContext;
class DefaultBusinessService;
class PluginContext;
class User;

/*
 * The parts the application context holds but does not make: the business
 * server's client, the in-class sessions, the class controllers, the reward
 * window and the plug-in contexts. The context asks for each at the point of
 * its start-up order where it needs it; the start-up unit
 * (clientassembly.cpp) makes them, so the context's own code depends on
 * their interfaces only. GUI thread.
 */
namespace clientparts {

// The business server's client, a child of the context.
DefaultBusinessService *makeBusinessService(ClientContext *context);
// Starts what a context starts once its local data is read: the performance
// centre, then the in-class message session and its document, responder and
// timer sessions.
void startServices();
// The class policy of the user's role; null for a role without one.
ClassController *makeClassController(const User &user);
// The student's policy, for a user a class record makes.
ClassController *makeStudentClassController();
// The reward window of a class of the app mode.
QSharedPointer<ClassReward> makeClassReward(int appMode);
// The plug-in context of a lightweight class or of any other.
PluginContext *makePluginContext(bool lightWeight);
// Forgets the groups of the large-group class of a user who goes.
void resetGroups();

} // namespace clientparts
