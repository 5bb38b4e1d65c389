#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QPointer>
#include <QString>

class WebOnlineTest;

/*
 * The bridge between an online-test or red-packet page and the online-test
 * controller. Pages reach it as window.webAdapter: the teacher's test page
 * starts and stops tests and registers the callbacks that hear the students'
 * answers; the student's test page reports its answer; the teacher's
 * red-packet page starts and closes packets and registers the callbacks that
 * hear the students' reports; the student's interaction page reports the
 * packet its student opened, says when it is ready and asks to end its
 * packet. The controller's answers come back into the page as calls of the
 * registered callbacks, whose arguments are written by a JSON writer. Every
 * bridge on one controller hears its notifications.
 *
 * Every call that needs the controller does nothing once it is gone. The
 * bridge is a child of its view. GUI thread.
 */
class CefWebOnlineTestAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    CefWebOnlineTestAdapter(WebOnlineTest *controller,
                            CefWebView *view,
                            const QString &jsObjectName);

    // A page that opens another asks its window to replace the view.
    void loadNewPage(const QString &url) override;

public Q_SLOTS:
    JS_API void startOnlineTest(QString json, QString callback);
    JS_API void reportOnlineTest(QString result);
    JS_API void stopOnlineTest(int testid);
    // The args become the stop's answer options.
    JS_API void stopOnlineTestV2(int testid, QString args);
    JS_API void StartNormalRedPacket(QString json);
    JS_API void StopNormalRedPacket(QString json);
    JS_API void SnatchRedPacket(QString message);
    JS_API_SYNC QString GetOnlineStudentCount();
    JS_API void InteractionReady();
    JS_API void RegisterTestCallback(QString strCallback);
    JS_API void RegisterStopTestCallback(QString strCallback);
    JS_API void RegisterRPReportCallback(QString strCallback);
    JS_API void RegisterRpStopCallback(QString strCallback);
    // Runs an interaction page command ("startInteraction" or
    // "stopInteraction") as a call of the page's interaction object.
    JS_API void setRedPacketParam(QString message);
    JS_API void ForciblyStopRPInteraction();

private Q_SLOTS:
    void onWebOnlineTestCallback(int testId, const QString &callback, const QString &content);
    void onWebOnlineStopTestCallback(const QString &callback);
    void onReportRedPacketCallback(const QString &callback, const QString &result);

private:
    QPointer<WebOnlineTest> m_controller;
};
