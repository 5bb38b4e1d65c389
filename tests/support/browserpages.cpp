#include "browserpages.h"

#include "programrun.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebSocket>

#include <memory>

namespace browserpages {

namespace {

// The browser's list of its pages, each with its address ("url") and its
// debugging socket ("webSocketDebuggerUrl").
QJsonArray pagesAt(quint16 port, int boundMs)
{
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port)))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(boundMs))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).array();
}

QJsonValue evaluateOnSocket(const QUrl &socketAddress, const QString &expression, int boundMs)
{
    QWebSocket socket;
    QSignalSpy connected(&socket, &QWebSocket::connected);
    QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
    socket.open(socketAddress);
    if (!connected.wait(boundMs))
        return {};
    const QJsonObject request{
            {"id", 1},
            {"method", "Runtime.evaluate"},
            {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}};
    socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    // The page may tell of other things first; the answer carries the id.
    while (received.wait(boundMs)) {
        while (!received.isEmpty()) {
            const QJsonObject answer
                    = QJsonDocument::fromJson(received.takeFirst().value(0).toString().toUtf8())
                              .object();
            if (answer.value("id").toInt() == 1)
                return answer.value("result").toObject().value("result").toObject().value("value");
        }
    }
    return {};
}

} // namespace

quint16 openToInspection(ProgramRun &run)
{
    // A port the system just gave out and took back: free for the browser.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    run.setEnvironment("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(port));
    return port;
}

QList<QJsonValue>
evaluate(quint16 port, const QString &addressPart, const QString &expression, int boundMs)
{
    QList<QJsonValue> values;
    for (const QJsonValue &page : pagesAt(port, boundMs)) {
        const QJsonObject described = page.toObject();
        if (described.value("type").toString() != "page"
            || !described.value("url").toString().contains(addressPart))
            continue;
        const QJsonValue value = evaluateOnSocket(
                QUrl(described.value("webSocketDebuggerUrl").toString()), expression, boundMs);
        if (!value.isUndefined())
            values.append(value);
    }
    return values;
}

} // namespace browserpages
