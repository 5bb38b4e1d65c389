#pragma once

#include <QObject>
#include <QPointer>

class ClassBoard;

// The plug-in context of a class; owned by the application context.
class PluginContext : public QObject
{
public:
    // Keeps the class room's board for the plug-ins, until it is destroyed.
    void attachClassBoard(ClassBoard *board);
    ClassBoard *classBoard() const;

private:
    QPointer<ClassBoard> m_classBoard;
};
