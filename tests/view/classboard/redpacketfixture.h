#pragma once

#include "brokerclassroom.h"
#include "httpserver.h"
#include "reportrecorder.h"
#include "webpagesupport.h"

#include "view/dialog/webonlinetestdialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QVariantList>

// What the red-packet and online-test tests of the boards share.

// The array a page expression gives as JSON text ("JSON.stringify(calls)").
inline QJsonArray jsonArrayInPage(CefWebAdapter *page, const char *expression)
{
    return QJsonDocument::fromJson(evalInPage(page, QLatin1String(expression)).toString().toUtf8())
            .array();
}

/*
 * The class room of the red-packet and online-test tests on a real broker,
 * for a teacher "T1" and a student "S1", with the pages served from the
 * loopback.
 */
class RedPacketBrokerRoom : public BrokerClassRoom
{
public:
    static constexpr int waitMs = 60000;

    explicit RedPacketBrokerRoom(const QString &roomId)
        : BrokerClassRoom(roomId, waitMs)
    {
        addUser(QStringLiteral("T1"), "token-t1");
        addUser(QStringLiteral("S1"), "token-s1");
    }

    bool start()
    {
        // Pages load slowly on a busy machine; the error page would stand in.
        WebOnlineTestDialog::setLoadTimeOutSeconds(50);
        return pages.listen() && BrokerClassRoom::start();
    }

    HttpServer pages;
};
