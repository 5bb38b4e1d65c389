#pragma once

#include "plugins/lightweight/plugincontext.h"

// The plug-in context of a lightweight lesson, whose start and end belong to
// the institution's web page.
class LightWeightPluginContext : public PluginContext
{
public:
    // A lesson already under way is started again through the page, so that
    // the page and the class room agree; an assistant, who starts nothing,
    // and every other status go through the ordinary status handling.
    void checkRoomStatus(const ClassEntry *entry) override;
};
