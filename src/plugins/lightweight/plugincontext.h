#pragma once

#include <QObject>

// The plug-in context of a class; owned by the application context.
class PluginContext : public QObject
{
};
