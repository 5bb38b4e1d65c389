#include "onlinedocsession.h"

OnlineDocSession *OnlineDocSession::docSession = nullptr;
