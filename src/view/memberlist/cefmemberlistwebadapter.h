#pragma once

#include "model/classtypes.h"

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QTimer>

/*
 * The bridge between the member-list page and the client, registered in the
 * page under its name ("webAdapter"). The page refreshes the list, mutes or
 * unmutes users in chat, lets a student co-host (audio and video), switches
 * stream talk and searches members through its tagged slots; the view pushes
 * stream authorisations, hands and stream talk into the page through the
 * other operations. Asks for the first members every 10 s while it lives,
 * and times co-host requests for the media reports. GUI thread.
 */
class CefMemberListWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 10000;

    CefMemberListWebAdapter(CefWebView *view, QString name);
    ~CefMemberListWebAdapter() override;

    void updateUserStreamAuthorization(const QString &uid, StreamType type);
    void updateUserHandupState(const QString &uid, bool handup);
    void notifyStreamTalk(bool on);
    void updateUserTalkNum(const QString &uid, int talkNum);
    // Forgets the outstanding co-host requests; the refresh keeps running.
    void reset();

    const QTimer &refreshTimer() const { return m_refreshTimer; }

public Q_SLOTS:
    JS_API void onRefreshStudentList();
    JS_API void getUserList();
    JS_API void setMsgAuth(QString cmd);
    JS_API void setAudioAndVideoAuth(QString cmd);
    JS_API void enableStreamTalk(bool enabled);
    JS_API void searchMembers(QString searchStr);

Q_SIGNALS:
    // The page is ready for the class status and the whole list.
    void signal_readyToRefresh();

private:
    // Muting and stream control are for the configured member-list page (or
    // a service host's), and for the client's own calls.
    bool callerMayControl(const char *operation) const;
    void reportLianmaiEnd(const QString &uid, int type);

    QTimer m_refreshTimer;
    QMap<QString, QDateTime> m_lianmaiStartTime;
};
