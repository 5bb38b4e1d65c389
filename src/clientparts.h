#pragma once

#include <QLoggingCategory>
#include <QString>

class ClassEntry;
class ClientContext;
class DefaultBusinessService;
class User;

// The context's log category: the assembly of its parts logs there as well.
Q_DECLARE_LOGGING_CATEGORY(lcContext)

/*
 * The parts the application context holds but does not make: the business
 * server's client, the in-class sessions, the class controllers, the line
 * manager of the large class, the reward window and the plug-in contexts,
 * and the few services of those parts the context calls in its own steps.
 * The context asks for each at the point of its start-up order where it
 * needs it; the start-up unit (clientassembly.cpp) makes, replaces and asks
 * them, so the context's own code knows none of their classes. Every part
 * the context holds is its child: the context frees them as it goes. GUI
 * thread.
 */
namespace clientparts {

// The business server's client, a child of the context.
DefaultBusinessService *makeBusinessService(ClientContext *context);
// Starts what a context starts once its local data is read: the performance
// centre, then the in-class message session and its document, responder and
// timer sessions.
void startServices();
// Makes the large class's line manager once, for the program's life.
void startLineManager();

// Replaces the context's class controller (freeing the old one at once) by
// the policy of the user's role; none for a role without one, which is
// logged.
void setClassControllerForRole(ClientContext *context, const User &user);
// Replaces it by the student's policy, for a user a class record makes.
void setStudentClassController(ClientContext *context);
// Gives the context the parts of the class just set, in this order: the
// reward window of the app mode, the record bound to the class controller,
// then in place of the old plug-in context (freed at once) the plug-in
// context of a lightweight class or of any other, or none in an IBL class.
void assembleClass(ClientContext *context, ClassEntry *entry);
// Forgets the groups of the large-group class of a user who goes.
void resetGroups();

// What the media engines read of the user and the class: the user's id and
// the most streams the class shows.
void setStreamUserId(const QString &userId);
void setMaxStreamNum(int count);
// The class is recorded privately, as the recorders tell it.
bool isPrivacyRecord();
// The video is mirrored, by the settings of a student or of anyone else.
bool isVideoMirrored(bool forStudent);
// Gives the large class's line manager the backup lines of a class
// configuration's reply.
void takeBackupLines(const QString &classConfigReply);
// Aligns the dependent services' lines with the business server's.
void alignServiceLines();

} // namespace clientparts
