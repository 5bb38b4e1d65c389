#pragma once

#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QHttpMultiPart;
class QNetworkAccessManager;

/*
 * Uploads one local file as a multipart/form-data POST, after the plain form
 * fields (in ascending name order), with an optional bearer token. The file
 * is streamed from disk. One uploader serves one upload; its signals come
 * from the reply, on the uploader's thread.
 */
class BasicFileUploader : public QObject
{
    Q_OBJECT

public:
    explicit BasicFileUploader(QObject *parent = nullptr);

    // Called once. An empty token sends no Authorization header at all.
    void init(QString url,
              QMap<QString, QString> fields,
              QString contentType,
              QString filePath,
              QString token);

    void addPostPara(QHttpMultiPart *multiPart, const QString &name, const QString &value);
    // Appends the file part; false when the file cannot be opened.
    bool setMimeParam();
    // The server's answer as far as not read yet, once finished() came.
    QString getResultAfterFinish();

Q_SIGNALS:
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void finished();
    void error(QNetworkReply::NetworkError e);
    void openFileFailed();

private:
    QString m_url;
    QMap<QString, QString> m_fields;
    QString m_contentType;
    QString m_filePath;
    QString m_token;
    QNetworkAccessManager *m_network;
    QHttpMultiPart *m_multiPart; // ours until sent, then the reply's
    QNetworkReply *m_reply = nullptr;
    bool m_initialized = false;
};
