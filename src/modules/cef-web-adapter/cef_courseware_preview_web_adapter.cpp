#include "modules/cef-web-adapter/cef_courseware_preview_web_adapter.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPreviewAdapter, "classdesk.modules.previewadapter")
}

CefCoursewarePreviewWebAdapter::CefCoursewarePreviewWebAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{
    qCInfo(lcPreviewAdapter) << "CefCoursewarePreviewWebAdapter";
}

void CefCoursewarePreviewWebAdapter::notifyPageChanged(int currentPage)
{
    Q_EMIT signal_updatePageIndex(currentPage);
}
