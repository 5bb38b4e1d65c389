#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <functional>

namespace MediaCore {

/*
 * One session with a Janus server over its WebSocket transport. Lives on
 * the media core's thread; every answer and event arrives there.
 */
class JanusClient : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(const QJsonObject &message)>;

    explicit JanusClient(QObject *parent = nullptr);
    ~JanusClient() override;

    // done(true) once a session exists.
    void open(const QUrl &server, std::function<void(bool ok)> done);
    bool isOpen() const { return m_session != 0; }

    // A VideoRoom handle, or 0; events of the handle that answer no request
    // of ours go to events.
    void attach(Answer events, std::function<void(qint64 handle)> done);
    void detach(qint64 handle);
    // A request to the plugin; answer gets the plugin's answer (the
    // synchronous one or the event that ends it), or a message whose
    // "janus" is "error".
    void message(qint64 handle, const QJsonObject &body, const QJsonObject &jsep, Answer answer);
    void trickle(qint64 handle, int mlineIndex, const QString &candidate);
    void trickleCompleted(qint64 handle);

signals:
    void lost(const QString &reason);

private:
    void send(QJsonObject message, Answer answer);
    void received(const QString &text);

    QWebSocket m_socket;
    QTimer m_keepAlive;
    qint64 m_session = 0;
    QHash<QString, Answer> m_pending;
    QHash<qint64, Answer> m_handleEvents;
    std::function<void(bool)> m_opened;
};

} // namespace MediaCore
