#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ClassTool;
class ClientContext;
class QObject;

// A kind of class tool, as the tool case and the in-class message dispatch
// read it.
struct ClassToolKind
{
    // The tool case's item: its object name, icon name and text key.
    QString name;
    // The in-class message types ("api") its tool takes on a student's side.
    QStringList messageTypes;
    // Whether the tool case offers it in the class as it stands, after the
    // tools whose places the case fixes itself; empty for those.
    std::function<bool(const ClientContext &)> offered;
    // Makes a board's tool, owned by the parent (the board).
    std::function<ClassTool *(QObject *parent)> make;
};

/*
 * The kinds of class tool. A tool registers its kind once, from its own
 * folder, before the first board is made (a file-static registration does);
 * GUI thread. Adding a kind whose name or a message type another kind
 * already has is refused and logged.
 */
namespace ClassToolRegistry {

bool add(const ClassToolKind &kind);
// Takes a kind out again (a test's tool, when the test ends).
void remove(const QString &name);
const ClassToolKind *named(const QString &name);
const ClassToolKind *takingMessage(const QString &type);
const QList<ClassToolKind> &kinds();

} // namespace ClassToolRegistry
