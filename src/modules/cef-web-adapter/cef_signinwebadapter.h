#pragma once

#include "modules/cef-web-adapter/cef_client_web_adapter.h"

#include <QString>

/*
 * The bridge of the teacher's sign-in page. The page asks for its start
 * parameters (getRollcallParams), among them a sign-in key the business
 * server sets for the lesson, then asks the client to start and finish the
 * sign-in in the class and to close or change its window; those requests
 * become signals, emitted on a later turn of the event loop.
 *
 * The page waits for getRollcallParams' answer, so the key cannot be fetched
 * then: the owner calls prepareSignID() before it opens the page, and the
 * query hands out the key that came. Each key is handed out once; a finished
 * sign-in prepares the next one. The user's token goes only to a page of the
 * configured sign-in address or of a service host.
 *
 * Everything the start page's bridge offers stays callable. Owned by its
 * view. GUI thread.
 */
class CefSignInWebAdapter : public CefClientWebAdapter
{
    Q_OBJECT

public:
    CefSignInWebAdapter(CefWebView *view, const QString &jsObjectName);

    // Starts fetching the key the next getRollcallParams hands out, unless
    // one is ready or on its way (a failed fetch is tried again); signal_signIdPrepared tells when
    // it came (or failed). Without a user, class or business client none comes.
    void prepareSignID();
    bool isPreparingSignID() const { return m_fetch == Fetch::Running; }
    // Makes the prepared key the stored one, replacing it, and returns it;
    // with none prepared shows the toast "largeclassTeacherGetSignIDError"
    // for 3 s, returns "" and starts preparing another.
    QString makeSignID();
    // The key last handed to the page.
    QString getSignID() const { return m_key; }
    // The parameter "signinDuration": 10 when empty or negative, 0 for a
    // text that is no number.
    int getSigninDuration() const;

public Q_SLOTS:
    // One line of JSON: institution_id, lesson_id, key, token, duration, all
    // strings; "" without a user or class, or without a key.
    JS_API_SYNC QString getRollcallParams();
    JS_API void startSignIn(int duration);
    JS_API void startSignOut();
    JS_API void closeSignIn();
    JS_API void setCloseBtnVisible(bool bVisible);

Q_SIGNALS:
    void signal_startSignIn(int duration);
    void signal_startSignOut();
    void signal_closeSignIn();
    void signal_closeBtnVisible(bool visible);
    void signal_signIdPrepared();

private:
    enum class Fetch { None, Running, Ready };

    void keyArrived(const QString &key);
    bool callerMayHaveToken() const;

    QString m_key;
    QString m_preparedKey;
    Fetch m_fetch = Fetch::None;
};
