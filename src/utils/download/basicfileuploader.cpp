#include "basicfileuploader.h"

#include "utils/utility.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>

#include <memory>

Q_LOGGING_CATEGORY(lcUpload, "classdesk.upload")

BasicFileUploader::BasicFileUploader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_multiPart(new QHttpMultiPart(QHttpMultiPart::FormDataType, this))
{}

void BasicFileUploader::init(QString url,
                             QMap<QString, QString> fields,
                             QString contentType,
                             QString filePath,
                             QString token)
{
    // The body and its parts belong to the one request they were made for.
    if (m_initialized) {
        qCWarning(lcUpload) << "BasicFileUploader::init:already used";
        return;
    }
    m_initialized = true;
    m_url = std::move(url);
    m_fields = std::move(fields);
    m_contentType = std::move(contentType);
    m_filePath = std::move(filePath);
    m_token = std::move(token);

    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    for (auto field = m_fields.cbegin(); field != m_fields.cend(); ++field)
        addPostPara(m_multiPart, field.key(), field.value());
    if (!setMimeParam()) {
        Q_EMIT openFileFailed();
        return;
    }
    m_reply = m_network->post(request, m_multiPart);
    m_multiPart->setParent(m_reply);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &BasicFileUploader::uploadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &BasicFileUploader::finished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &BasicFileUploader::error);
}

void BasicFileUploader::addPostPara(QHttpMultiPart *multiPart,
                                    const QString &name,
                                    const QString &value)
{
    QHttpPart part;
    part.setRawHeader(
            "Content-Disposition",
            QStringLiteral("form-data; name=\"%1\"").arg(quotedHeaderParameter(name)).toUtf8());
    part.setBody(value.toUtf8());
    multiPart->append(part);
}

bool BasicFileUploader::setMimeParam()
{
    auto file = std::make_unique<QFile>(m_filePath);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    file->setParent(m_multiPart);
    const QString fileName = quotedHeaderParameter(QFileInfo(m_filePath).fileName());
    QHttpPart part;
    part.setRawHeader("Content-Type", m_contentType.toUtf8());
    part.setRawHeader(
            "Content-Disposition",
            QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName).toUtf8());
    part.setBodyDevice(file.release());
    m_multiPart->append(part);
    return true;
}

QString BasicFileUploader::getResultAfterFinish()
{
    return m_reply ? QString::fromUtf8(m_reply->readAll()) : QString();
}
