#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QPointer>

class CefClientWebAdapter;

/*
 * The offline courseware manager, as far as the start page needs it so far:
 * it knows the start page bridge it reports to. Downloading, the local web
 * server and the offline windows are not built yet: the operations the page
 * forwards are logged and change nothing. GUI thread.
 */
class smallblackBoardManager : public QObject,
                               public ns_utils::SafeSingleton<smallblackBoardManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<smallblackBoardManager>;

public:
    // Prepares the manager when the schedule page is built; closes its view
    // when the page goes. Nothing to prepare or close yet.
    void init();
    void closeView();

    // The bridge that receives the page scripts; null clears it.
    void setJsAdapter(CefClientWebAdapter *adapter);
    CefClientWebAdapter *jsAdapter() const;

    void showView(const QString &arg);
    void showlocalView(const QString &arg);
    void beginDownLoadCommonWeb(const QString &arg);
    void beginDownLoadCourseware(const QString &arg);
    void getCoursewareLastUpdateTime(const QString &key);
    void stopDownload();
    // Tears the offline courseware down at exit.
    void uninit();

private:
    smallblackBoardManager();

    QPointer<CefClientWebAdapter> m_jsAdapter;
};
