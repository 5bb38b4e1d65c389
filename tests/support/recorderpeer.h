#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

/*
 * Stands in for a recorder program on the recorder link: listens on the
 * recorder's command socket, keeps every frame the client sends (one per
 * connection), and writes status replies to the client's reply socket. With
 * quitOnRequest it stops listening on a quit frame (1040), as a recorder
 * that goes away. GUI thread.
 */
// Puts a shell script where the client looks for a recorder program, for
// tests whose recorder is a RecorderPeer; false when it cannot be written.
bool placeRecorderScript(const QString &program, const QByteArray &script);

class RecorderPeer : public QObject
{
    Q_OBJECT

public:
    explicit RecorderPeer(const QString &engineWord);
    ~RecorderPeer() override;

    bool listen();
    void close();
    bool isListening() const { return m_server.isListening(); }
    void setQuitOnRequest(bool quit) { m_quitOnRequest = quit; }

    QStringList frames() const { return m_frames; }
    int count(const QString &prefix) const;
    void clearFrames() { m_frames.clear(); }
    // Writes one reply on a connection of its own; true when it was written.
    bool reply(const QString &text);

Q_SIGNALS:
    void frameReceived(const QString &frame);

private:
    void accept();

    QString m_engineWord;
    QLocalServer m_server;
    QStringList m_frames;
    bool m_quitOnRequest = false;
};
