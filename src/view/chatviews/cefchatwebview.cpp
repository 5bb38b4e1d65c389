#include "cefchatwebview.h"

void CefChatWebView::experienceLessonStatusChanged(const ClassEntry *) {}

void CefChatWebView::enterRoom(const QString &) {}
