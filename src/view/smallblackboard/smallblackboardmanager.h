#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QPointer>

class CefClientWebAdapter;

/*
 * The offline courseware manager, as far as the start page needs it so far:
 * it knows the start page bridge it reports to, and hands the page's
 * download requests to the downloader (SmallBlackBoardDownloader), whose
 * record folder is "<data folder>/smallblackBoard". The downloader's progress
 * does not reach the page yet, and the local web server and the offline
 * windows are not built: those operations are logged and change nothing.
 * GUI thread.
 */
class smallblackBoardManager : public QObject,
                               public ns_utils::SafeSingleton<smallblackBoardManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<smallblackBoardManager>;

public:
    // Clears out old courseware when the schedule page is built; closes the
    // offline windows when the page goes (none yet).
    void init();
    void closeView();

    // The bridge that receives the page scripts; null clears it.
    void setJsAdapter(CefClientWebAdapter *adapter);
    CefClientWebAdapter *jsAdapter() const;

    void showView(const QString &arg);
    void showlocalView(const QString &arg);
    // The page's arguments: a percent-encoded JSON object text.
    void beginDownLoadCommonWeb(const QString &arg);
    void beginDownLoadCourseware(const QString &arg);
    void getCoursewareLastUpdateTime(const QString &key);
    void stopDownload();
    // Asked before a batch of downloads; no measurement is made.
    bool checkDiskSpace();
    // Tears the offline courseware down at exit.
    void uninit();

private:
    smallblackBoardManager();

    QPointer<CefClientWebAdapter> m_jsAdapter;
};
