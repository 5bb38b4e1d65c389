#pragma once

#include "httpserver.h"
#include "mosquittobroker.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "userstatestore.h"
#include "webpagesupport.h"

#include "adapter/streamcontext.h"
#include "view/dialog/webonlinetestdialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

// What the red-packet and online-test tests of the boards share.

// The interaction reports of one step ("open_page", "recv_start" ...), each
// as its argument list.
inline QList<QVariantList> interactionReports(const ReportRecorder &reports, const QString &step)
{
    QList<QVariantList> found;
    for (const QVariantList &report :
         reports.arguments(QStringLiteral("ReportInteractionInfo::reportInteractionInfo"))) {
        if (report.value(2).toString() == step)
            found << report;
    }
    return found;
}

// The array a page expression gives as JSON text ("JSON.stringify(calls)").
inline QJsonArray jsonArrayInPage(CefWebAdapter *page, const char *expression)
{
    return QJsonDocument::fromJson(evalInPage(page, QLatin1String(expression)).toString().toUtf8())
            .array();
}

/*
 * A class room on a real broker for a teacher "T1" and a student "S1", with
 * the pages served from the loopback, the engine stand-in and the
 * class-state store: one per test program, from initTestCase to
 * cleanupTestCase.
 */
class RedPacketBrokerRoom
{
public:
    static constexpr int waitMs = 60000;

    explicit RedPacketBrokerRoom(const QString &roomId)
        : roomId(roomId)
    {}

    bool start()
    {
        // Pages load slowly on a busy machine; the error page would stand in.
        WebOnlineTestDialog::setLoadTimeOutSeconds(50);
        broker.addUser(QStringLiteral("T1"), "token-t1", {roomId});
        broker.addUser(QStringLiteral("S1"), "token-s1", {roomId});
        if (!broker.start() || !pages.listen() || !UserStateStore::start())
            return false;
        m_engine = std::make_unique<TestEngine>();
        StreamContext::streamContext = m_engine.get();
        return true;
    }

    void stop()
    {
        StreamContext::streamContext = nullptr;
        m_engine.reset();
        UserStateStore::stop();
        broker.stop();
    }

    // The class peer's enter command for a participant of this room.
    QJsonObject enterCommand(const QString &userId, const QString &name, const QString &role) const
    {
        return {{"address", broker.httpAddress()},
                {"userId", userId},
                {"name", name},
                {"role", role},
                {"token", role == QLatin1String("teacher") ? "token-t1" : "token-s1"},
                {"appId", appId},
                {"roomId", roomId},
                {"teacherId", "T1"}};
    }

    const QString appId = QStringLiteral("A");
    const QString roomId;
    MosquittoBroker broker;
    HttpServer pages;

private:
    std::unique_ptr<TestEngine> m_engine;
};
