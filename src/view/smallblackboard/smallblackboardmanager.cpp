#include "smallblackboardmanager.h"

#include "modules/cef-web-adapter/cef_client_web_adapter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSmallBlackBoard, "classdesk.smallblackboard")

namespace {

void notBuilt(const char *operation)
{
    qCDebug(lcSmallBlackBoard) << "smallblackBoardManager::" << operation
                               << ": offline courseware is not available in this build";
}

} // namespace

smallblackBoardManager::smallblackBoardManager()
    : SafeSingleton(true)
{}

void smallblackBoardManager::init()
{
    notBuilt("init");
}

void smallblackBoardManager::closeView() {}

void smallblackBoardManager::setJsAdapter(CefClientWebAdapter *adapter)
{
    m_jsAdapter = adapter;
}

CefClientWebAdapter *smallblackBoardManager::jsAdapter() const
{
    return m_jsAdapter;
}

void smallblackBoardManager::showView(const QString &)
{
    notBuilt("showView");
}

void smallblackBoardManager::showlocalView(const QString &)
{
    notBuilt("showlocalView");
}

void smallblackBoardManager::beginDownLoadCommonWeb(const QString &)
{
    notBuilt("beginDownLoadCommonWeb");
}

void smallblackBoardManager::beginDownLoadCourseware(const QString &)
{
    notBuilt("beginDownLoadCourseware");
}

void smallblackBoardManager::getCoursewareLastUpdateTime(const QString &)
{
    notBuilt("getCoursewareLastUpdateTime");
}

void smallblackBoardManager::stopDownload()
{
    notBuilt("stopDownload");
}

void smallblackBoardManager::uninit()
{
    notBuilt("uninit");
}
