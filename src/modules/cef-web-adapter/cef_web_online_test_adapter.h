#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QPointer>
#include <QString>

class QJsonObject;
class WebOnlineTest;

/*
 * The bridge between an online-test or red-packet page and the online-test
 * controller. Pages reach it as window.webAdapter: the teacher's red-packet
 * page starts and closes packets and registers the callbacks that hear the
 * students' reports; the student's interaction page reports the packet its
 * student opened, says when it is ready and asks to end its packet. The
 * controller's answers come back into the page as calls of the registered
 * callbacks, whose arguments are written by a JSON writer.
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

public Q_SLOTS:
    JS_API void StartNormalRedPacket(QString json);
    JS_API void StopNormalRedPacket(QString json);
    JS_API void SnatchRedPacket(QString message);
    JS_API_SYNC QString GetOnlineStudentCount();
    JS_API void InteractionReady();
    JS_API void RegisterRPReportCallback(QString strCallback);
    JS_API void RegisterRpStopCallback(QString strCallback);
    // Runs an interaction page command ("startInteraction" or
    // "stopInteraction") as a call of the page's interaction object.
    JS_API void setRedPacketParam(QString message);
    JS_API void ForciblyStopRPInteraction();

private Q_SLOTS:
    void onReportRedPacketCallback(const QString &callback, const QString &result);

private:
    // Sends a "redPacket" command: to the room when target is empty.
    static void sendRedPacketCommand(const QJsonObject &command, const QString &target);

    QPointer<WebOnlineTest> m_controller;
};
