#include "smallblackboardwebadapter.h"

smallblackBoardWebAdapter::smallblackBoardWebAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{}

void smallblackBoardWebAdapter::setCoursewareUrl(QString url)
{
    m_coursewareUrl = std::move(url);
}

QString smallblackBoardWebAdapter::getCourseware()
{
    return m_coursewareUrl;
}

void smallblackBoardWebAdapter::minWindow()
{
    Q_EMIT signal_minWindow();
}
