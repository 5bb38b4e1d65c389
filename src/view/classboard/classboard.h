#pragma once

#include "view/classboard/leavereason.h"
