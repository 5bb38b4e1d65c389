#include "timersession.h"

TimerSession *TimerSession::timerSession = nullptr;
