#include "smallblackboardmanager.h"

#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "smallblackboarddownloader.h"
#include "smallblackboardview.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>

Q_LOGGING_CATEGORY(lcSmallBlackBoard, "classdesk.smallblackboard")

namespace {

const int kServerStartMs = 30000;

// A text for a quoted script argument.
QString quoted(const QString &text)
{
    return addSlash(text);
}

} // namespace

smallblackBoardManager::smallblackBoardManager()
    : SafeSingleton(true)
{
    qCDebug(lcSmallBlackBoard) << "smallblackBoardManager thread" << QThread::currentThread();
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    m_offlineFolder = dataFolder + QStringLiteral("/smallblackBoard");
    SmallBlackBoardDownloader::instance()->setPath(m_offlineFolder);
    connectDownloader();
}

smallblackBoardManager::~smallblackBoardManager()
{
    // At the process's end the windows may be gone with the application;
    // the server then goes with this manager, its parent.
    if (QCoreApplication::instance())
        uninit();
}

void smallblackBoardManager::connectDownloader()
{
    using D = SmallBlackBoardDownloader;
    using M = smallblackBoardManager;
    D *d = D::instance();
    connect(d, &D::signal_isNewest, this, &M::slot_isNewest);
    connect(d, &D::signal_getFileListFail, this, &M::slot_getFileListFail);
    connect(d, &D::signal_downLoadBegin, this, &M::slot_downLoadBegin);
    connect(d, &D::signal_downLoaded, this, &M::slot_downLoaded);
    // The tip is modal: it waits for the downloader's own work to return.
    connect(d,
            &D::signal_fileDownLoadTimeOut,
            this,
            &M::slot_fileDownLoadTimeOut,
            Qt::QueuedConnection);
    connect(d, &D::signal_fileDownLoadBegin, this, &M::slot_fileDownLoadBegin);
    connect(d, &D::signal_fileDownloadProgess, this, &M::slot_fileDownloadProgess);
    connect(d, &D::signal_fileDownLoadSuc, this, &M::slot_fileDownLoadSuc);
    connect(d, &D::signal_fileDownLoadFail, this, &M::slot_fileDownLoadFail);
    connect(d, &D::signal_unZipfileBegin, this, &M::slot_unZipfileBegin);
    connect(d, &D::signal_unZipfileProgess, this, &M::slot_unZipfileProgess);
    connect(d, &D::signal_unZipfileSuc, this, &M::slot_unZipfileSuc);
    connect(d, &D::signal_unZipfileFail, this, &M::slot_unZipfileFail);
    connect(this,
            &M::signal_coursewareLastUpdateTime,
            this,
            &M::slot_coursewareLastUpdateTime,
            Qt::QueuedConnection);
}

void smallblackBoardManager::init()
{
    clearOldCourseware();
}

void smallblackBoardManager::clearOldCourseware()
{
    SmallBlackBoardDownloader::instance()->clearOldCourseware();
}

void smallblackBoardManager::setJsAdapter(CefClientWebAdapter *adapter)
{
    m_jsAdapter = adapter;
}

CefClientWebAdapter *smallblackBoardManager::jsAdapter() const
{
    return m_jsAdapter;
}

void smallblackBoardManager::runScript(const QString &script)
{
    if (m_jsAdapter)
        m_jsAdapter->evalJs(script);
}

void smallblackBoardManager::openWindow(const char *operation, const QString &arg)
{
    qCInfo(lcSmallBlackBoard).noquote()
            << "fun=" << operation << "  strUrl=" + maskCredentialsInText(arg);
    auto *window = new smallblackBoardView(nullptr);
    connect(window,
            &smallblackBoardView::signal_deleteThis,
            this,
            &smallblackBoardManager::slot_deleteCefView);
    // Registered first: a window whose argument names no page closes within
    // its showView, and leaves the registry as it does.
    m_windows.insert(window, true);
    window->showView(arg);
}

void smallblackBoardManager::showView(const QString &arg)
{
    openWindow("showView", arg);
}

void smallblackBoardManager::showlocalView(const QString &arg)
{
    startServer();
    openWindow("showlocalView", arg);
}

void smallblackBoardManager::startServer()
{
    if (!m_server) {
        m_server = std::make_unique<QProcess>(this);
        connect(m_server.get(),
                QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                this,
                &smallblackBoardManager::slot_finished);
        connect(m_server.get(),
                &QProcess::readyReadStandardOutput,
                this,
                &smallblackBoardManager::slot_readyReadStandardOutput);
    }
    if (m_server->isOpen())
        return;
    const QString program
            = QCoreApplication::applicationDirPath() + QStringLiteral("/loaclwebserver");
    const QString root
            = SmallBlackBoardDownloader::instance()->getPath() + QStringLiteral("/localserver");
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(m_serverPort);
    // An argument list, no shell: the folder's name is never read as a command.
    m_server->start(program,
                    {QStringLiteral("-d"), root, QStringLiteral("-l"), address},
                    QIODevice::ReadWrite);
    qCInfo(lcSmallBlackBoard).noquote() << "showlocalView"
                                        << "loaclwebserver path=" + program;
    if (!m_server->waitForStarted(kServerStartMs)) {
        m_server->close();
        qCWarning(lcSmallBlackBoard) << "showlocalView"
                                     << "loaclwebserver start error";
    }
}

qint64 smallblackBoardManager::serverProcessId() const
{
    return m_server && m_server->state() != QProcess::NotRunning ? m_server->processId() : 0;
}

void smallblackBoardManager::slot_finished(int exitCode)
{
    if (m_server && m_server->isOpen())
        m_server->close();
    qCInfo(lcSmallBlackBoard) << "slot_finished" << exitCode;
}

void smallblackBoardManager::slot_readyReadStandardOutput()
{
    qCDebug(lcSmallBlackBoard) << "slot_readyReadStandardOutput"
                               << "in";
    if (!m_server || !m_server->isOpen())
        return;
    const QByteArray output = m_server->readAllStandardOutput();
    const int end = output.indexOf('\0');
    qCInfo(lcSmallBlackBoard).noquote()
            << "slot_readyReadStandardOutput"
            << QString::fromUtf8(end < 0 ? output : output.left(end)).trimmed();
}

void smallblackBoardManager::closeView()
{
    qCDebug(lcSmallBlackBoard) << "closeView thread" << QThread::currentThread();
    qCInfo(lcSmallBlackBoard) << "closeView"
                              << "closeView" << m_windows.size();
    const QList<QWidget *> windows = m_windows.keys();
    m_windows.clear();
    for (QWidget *window : windows)
        static_cast<smallblackBoardView *>(window)->onCloseWindow();
}

void smallblackBoardManager::slot_deleteCefView(QWidget *window)
{
    qCDebug(lcSmallBlackBoard) << "slot_deleteCefView" << window;
    m_windows.remove(window);
}

void smallblackBoardManager::uninit()
{
    qCInfo(lcSmallBlackBoard) << "uninit";
    if (m_server) {
        // Ends the child this manager started, by its own process id.
        if (m_server->isOpen())
            m_server->close();
        m_server.reset();
    }
    closeView();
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

void smallblackBoardManager::getCoursewareLastUpdateTime(const QString &key)
{
    const QString updatetime
            = SmallBlackBoardDownloader::instance()->getCoursewareLastUpdateTime(key);
    qCInfo(lcSmallBlackBoard) << "smallblackBoardManager::getCoursewareLastUpdateTime" << key
                              << updatetime << QThread::currentThread();
    Q_EMIT signal_coursewareLastUpdateTime(updatetime);
}

void smallblackBoardManager::stopDownload()
{
    SmallBlackBoardDownloader::instance()->stop(false);
}

bool smallblackBoardManager::checkDiskSpace()
{
    return true;
}

void smallblackBoardManager::showToast(const QString &text)
{
    roomaccess::routeOfflineCoursewareToasts(this);
    Q_EMIT signal_UIShowToast(text);
}

void smallblackBoardManager::notify_DiskFreeSpacelower(const QString &text)
{
    runScript(QStringLiteral("window.coursewareDiskFreeSpacelower('%1');").arg(quoted(text)));
}

void smallblackBoardManager::slot_coursewareLastUpdateTime(const QString &updatetime)
{
    qCDebug(lcSmallBlackBoard) << "slot_coursewareLastUpdateTime" << QThread::currentThread();
    runScript(QStringLiteral("window.coursewareLastUpdateTime('%1');").arg(quoted(updatetime)));
}

void smallblackBoardManager::slot_getFileListFail()
{
    qCDebug(lcSmallBlackBoard) << "slot_getFileListFail";
    runScript(QStringLiteral("window.coursewareGetFileListFail();"));
}

void smallblackBoardManager::slot_isNewest()
{
    qCDebug(lcSmallBlackBoard) << "slot_isNewest";
    runScript(QStringLiteral("window.coursewareIsNewest();"));
}

void smallblackBoardManager::slot_downLoadBegin()
{
    qCDebug(lcSmallBlackBoard) << "slot_downLoadBegin";
    runScript(QStringLiteral("window.coursewareDownLoadBegin();"));
}

void smallblackBoardManager::slot_downLoaded()
{
    qCDebug(lcSmallBlackBoard) << "slot_downLoaded";
    runScript(QStringLiteral("window.coursewareDownLoaded();"));
}

void smallblackBoardManager::slot_fileDownLoadTimeOut(const QString &strName)
{
    qCInfo(lcSmallBlackBoard) << "slot_fileDownLoadTimeOut" << strName;
    showToast(UISettings::soleInstance()->getString(
            QStringLiteral("smallblackBoard_downloadTimetout"), QString()));
    slot_fileDownLoadFail(strName, 400, QStringLiteral("timeout"));
}

void smallblackBoardManager::slot_fileDownLoadBegin(const QString &strName)
{
    qCDebug(lcSmallBlackBoard) << "slot_fileDownLoadBegin" << strName;
    runScript(QStringLiteral("window.coursewareFileDownLoadBegin('%1');").arg(quoted(strName)));
}

void smallblackBoardManager::slot_fileDownloadProgess(const QString &strName,
                                                      const QString &strSpeed,
                                                      const QString &strPercentage)
{
    runScript(QStringLiteral("window.coursewareFileDownloadProgess('%1','%2',%3);")
                      .arg(quoted(strName),
                           quoted(strSpeed),
                           QString::number(strPercentage.toInt())));
}

void smallblackBoardManager::slot_fileDownLoadSuc(const QString &strName)
{
    qCDebug(lcSmallBlackBoard) << "slot_fileDownLoadSuc" << strName;
    runScript(QStringLiteral("window.coursewareFileDownLoadSuc('%1');").arg(quoted(strName)));
}

void smallblackBoardManager::slot_fileDownLoadFail(const QString &strName,
                                                   int code,
                                                   const QString &errorString)
{
    runScript(QStringLiteral("window.coursewareFileDownLoadFail('%1',%2,'%3');")
                      .arg(quoted(strName), QString::number(code), quoted(errorString)));
}

void smallblackBoardManager::slot_unZipfileBegin(const QString &strName)
{
    qCDebug(lcSmallBlackBoard) << "slot_unZipfileBegin" << strName;
    runScript(QStringLiteral("window.coursewareUnZipfileBegin('%1');").arg(quoted(strName)));
}

void smallblackBoardManager::slot_unZipfileProgess(const QString &strName,
                                                   const QString &speed,
                                                   const QString &percentage)
{
    runScript(QStringLiteral("window.coursewareUnZipfileProgess('%1','%2',%3);")
                      .arg(quoted(strName), quoted(speed), QString::number(percentage.toInt())));
}

void smallblackBoardManager::slot_unZipfileSuc(const QString &strName)
{
    qCDebug(lcSmallBlackBoard) << "slot_unZipfileSuc" << strName;
    runScript(QStringLiteral("window.coursewareUnZipfileSuc('%1');").arg(quoted(strName)));
}

void smallblackBoardManager::slot_unZipfileFail(const QString &strName,
                                                int code,
                                                const QString &errorString)
{
    runScript(QStringLiteral("window.coursewareUnZipfileFail('%1',%2,'%3');")
                      .arg(quoted(strName), QString::number(code), quoted(errorString)));
}
