#include "smallblackboardmanager.h"

#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "smallblackboarddownloader.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDateTime>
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
{
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    SmallBlackBoardDownloader::instance()->setPath(dataFolder + QStringLiteral("/smallblackBoard"));
}

void smallblackBoardManager::init()
{
    SmallBlackBoardDownloader::instance()->clearOldCourseware();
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

void smallblackBoardManager::beginDownLoadCommonWeb(const QString &arg)
{
    // The argument carries the user's token: it stays out of the log.
    qCInfo(lcSmallBlackBoard) << "smallblackBoardManager::beginDownLoadCommonWeb";
    Json json(decodeUrl(arg));
    const QString host = json.getString(QStringLiteral("host"));
    const QString path = json.getString(QStringLiteral("commwebUrl"));
    const QString token = json.getString(QStringLiteral("token"));
    SmallBlackBoardDownloader *downloader = SmallBlackBoardDownloader::instance();
    downloader->setCommonData(host, path, token);
    downloader->start();
}

void smallblackBoardManager::beginDownLoadCourseware(const QString &arg)
{
    const QString decoded = decodeUrl(arg);
    qCInfo(lcSmallBlackBoard).noquote()
            << "smallblackBoardManager::beginDownLoadCourseware " + decoded;
    Json json(decoded);
    QString version = json.getString(QStringLiteral("version"));
    if (version.isEmpty())
        version = QString::number(QDateTime::currentMSecsSinceEpoch());
    QString updatetime = json.getString(QStringLiteral("updatetime"));
    if (updatetime.isEmpty())
        updatetime = version;
    const QString name = json.getString(QStringLiteral("name"));
    const QString url = json.getString(QStringLiteral("coursewareUrl"));
    const QString size = json.getString(QStringLiteral("size"));
    SmallBlackBoardDownloader::instance()->addDownCourseware(name, url, version, updatetime, size);
}

// The answer's script for the page comes with the page's progress scripts;
// until then it is only logged.
void smallblackBoardManager::getCoursewareLastUpdateTime(const QString &key)
{
    const QString updatetime
            = SmallBlackBoardDownloader::instance()->getCoursewareLastUpdateTime(key);
    qCInfo(lcSmallBlackBoard) << "smallblackBoardManager::getCoursewareLastUpdateTime" << key
                              << updatetime;
}

void smallblackBoardManager::stopDownload()
{
    SmallBlackBoardDownloader::instance()->stop(false);
}

bool smallblackBoardManager::checkDiskSpace()
{
    return true;
}

void smallblackBoardManager::uninit()
{
    notBuilt("uninit");
}
