#pragma once

#include <QString>

// The inner institution id, from the institution update information; empty
// until the start-up check has read it. The analytics name it in every
// event, so it sits with them. GUI thread.
extern QString g_inner_inst_id;
