#pragma once

#include "utils/safesingleton.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <memory>

class CefClientWebAdapter;
class QProcess;
class QWidget;

/*
 * The offline courseware: the start page's requests come here. It keeps the
 * offline courseware windows (smallblackBoardView) it opened, starts the
 * local courseware web server ("loaclwebserver", beside the client's own
 * program) that serves the downloaded folder to them, hands downloads to the
 * downloader (SmallBlackBoardDownloader, record folder
 * "<data folder>/smallblackBoard") and turns the downloader's progress into
 * scripts run in the start page, while a start page bridge is set.
 *
 * GUI thread: the windows, the server process, the downloader and the
 * bridge all live there, so the scripts run there, in the order the
 * downloader raised its signals.
 */
class smallblackBoardManager : public QObject,
                               public ns_utils::SafeSingleton<smallblackBoardManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<smallblackBoardManager>;

public:
    static constexpr quint16 kDefaultServerPort = 18081;

    ~smallblackBoardManager() override;

    // Clears out old courseware when the schedule page is built.
    void init();
    void clearOldCourseware();
    // Closes every offline window.
    void closeView();

    // The bridge that receives the page scripts; null clears it.
    void setJsAdapter(CefClientWebAdapter *adapter);
    CefClientWebAdapter *jsAdapter() const;

    // The page's arguments: a percent-encoded JSON object text.
    void showView(const QString &arg);
    // As showView, with the local courseware server started first when it
    // does not run.
    void showlocalView(const QString &arg);
    void beginDownLoadCommonWeb(const QString &arg);
    void beginDownLoadCourseware(const QString &arg);
    // Answers the page by script, never by return value.
    void getCoursewareLastUpdateTime(const QString &key);
    void stopDownload();
    // Asked before a batch of downloads; no measurement is made.
    bool checkDiskSpace();
    void showToast(const QString &text);
    void notify_DiskFreeSpacelower(const QString &text);
    // Stops the local courseware server and closes every window.
    void uninit();

    // The port the local courseware server is told to listen on; the start
    // page's addresses name the default, tests another.
    void setServerPort(quint16 port) { m_serverPort = port; }
    // The windows open now (tests).
    QList<QWidget *> openWindows() const { return m_windows.keys(); }
    // The process id of the running server; 0 when none runs.
    qint64 serverProcessId() const;

Q_SIGNALS:
    void signal_coursewareLastUpdateTime(const QString &updatetime);
    void signal_UIShowToast(const QString &text);

public Q_SLOTS:
    void slot_deleteCefView(QWidget *window);
    void slot_coursewareLastUpdateTime(const QString &updatetime);
    void slot_getFileListFail();
    void slot_isNewest();
    void slot_downLoadBegin();
    void slot_downLoaded();
    void slot_fileDownLoadTimeOut(const QString &strName);
    void slot_fileDownLoadBegin(const QString &strName);
    void slot_fileDownloadProgess(const QString &strName,
                                  const QString &strSpeed,
                                  const QString &strPercentage);
    void slot_fileDownLoadSuc(const QString &strName);
    void slot_fileDownLoadFail(const QString &strName, int code, const QString &errorString);
    void slot_unZipfileBegin(const QString &strName);
    void slot_unZipfileProgess(const QString &strName, const QString &, const QString &);
    void slot_unZipfileSuc(const QString &strName);
    void slot_unZipfileFail(const QString &strName, int code, const QString &errorString);
    void slot_finished(int exitCode);
    void slot_readyReadStandardOutput();

private:
    smallblackBoardManager();

    void connectDownloader();
    void startServer();
    void openWindow(const char *operation, const QString &arg);
    // Runs the script in the start page; dropped without a bridge.
    void runScript(const QString &script);

    QMap<QWidget *, bool> m_windows;
    QString m_offlineFolder;
    QPointer<CefClientWebAdapter> m_jsAdapter;
    // A child, ended at once by uninit(): a later start makes a new one.
    std::unique_ptr<QProcess> m_server;
    quint16 m_serverPort = kDefaultServerPort;
};
