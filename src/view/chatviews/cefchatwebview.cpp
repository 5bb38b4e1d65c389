#include "cefchatwebview.h"

void CefChatWebView::experienceLessonStatusChanged(const ClassEntry *) {}
