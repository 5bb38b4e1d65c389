#include "imsession.h"

ImSession *ImSession::imSession = nullptr;
