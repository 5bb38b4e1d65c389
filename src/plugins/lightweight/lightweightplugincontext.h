#pragma once

#include "plugins/lightweight/plugincontext.h"

#include <QString>

// The plug-in context of a lightweight lesson, whose start and end belong to
// the institution's web page.
class LightWeightPluginContext : public PluginContext
{
    Q_OBJECT

public:
    // A lesson already under way is started again through the page, so that
    // the page and the class room agree; an assistant, who starts nothing,
    // and every other status go through the ordinary status handling.
    void checkRoomStatus(const ClassEntry *entry) override;

public Q_SLOTS:
    // The lesson's messages and interactive commands reach the extension
    // here; a lightweight lesson acts on none of them yet.
    void onMessageReceived(const QString &message) { Q_UNUSED(message) }
    void onReceivedBeachCmd(const QString &command, const QString &version)
    {
        Q_UNUSED(command)
        Q_UNUSED(version)
    }
};
