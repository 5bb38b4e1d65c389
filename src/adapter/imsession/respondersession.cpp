#include "respondersession.h"

ResponderSession *ResponderSession::responderSession = nullptr;
