#pragma once

#include "adapter/imsession/imsession.h"

class DefaultImSession : public ImSession
{
};
