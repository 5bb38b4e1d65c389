#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

/*
 * The rank page's bridge. The page asks for the ranking with
 * "getStudentRankDetails" on its script object and gets the store's JSON at
 * once; the client tells it of each change by running
 * "window.clientAdapter.rewardChanged()", and the page asks again. The view
 * owns the bridge. GUI thread.
 */
class CefStudentRankWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    CefStudentRankWebAdapter(CefWebView *view, QString jsObjectName);

    // Run after each finished load: the first time it starts listening to
    // the store, every later time it tells the page at once.
    void initialize();
    void notifyRewardReferredChangedThroughJS();

    bool isConnected() const { return m_connected; }

public Q_SLOTS:
    QString getStudentRankDetails();
    void onRewardChanged();

private:
    bool m_connected = false;
};
