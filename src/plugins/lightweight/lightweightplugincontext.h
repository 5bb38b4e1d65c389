#pragma once

#include "plugins/lightweight/plugincontext.h"

class LightWeightPluginContext : public PluginContext
{
};
