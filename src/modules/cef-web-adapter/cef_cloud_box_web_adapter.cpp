#include "modules/cef-web-adapter/cef_cloud_box_web_adapter.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCloudboxAdapter, "classdesk.modules.cloudboxadapter")
}

CefCloudboxWebAdapter::CefCloudboxWebAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{
    qCInfo(lcCloudboxAdapter) << "CefCloudboxWebAdapter";
}

void CefCloudboxWebAdapter::beforeUploadFileSelecting()
{
    Q_EMIT signal_beforeUploadFileSelecting();
}

void CefCloudboxWebAdapter::hideCloudbox()
{
    Q_EMIT signal_cloudboxShouldHide();
}
