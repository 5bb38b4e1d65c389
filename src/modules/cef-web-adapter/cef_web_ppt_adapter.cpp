#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcWebCourseware, "classdesk.docs.webcourseware")
}

void CefWebPPTAdapter::notifyWebPageShow(bool shown)
{
    qCDebug(lcWebCourseware) << "web courseware" << getDocID() << (shown ? "shown" : "hidden")
                             << "(no page loaded)";
}

void CefWebPPTAdapter::onDocSendMessage(const QString &msg, const QString &body)
{
    qCInfo(lcWebCourseware).noquote() << "courseware message for" << getDocID() << "msg:" << msg
                                      << "body:" << body << "(no page loaded)";
}
