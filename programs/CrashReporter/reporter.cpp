#include "reporter.h"

#include "utils/filecollector/reportersettings.h"
#include "utils/localserver/socketfolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

// The client pings every 10 s while it runs: three pings missed, and the
// client that needed this copy is gone (killed, or ended without a word).
const int kDefaultIdleMs = 30000;
// An upload that has not finished by then has failed: a report server that
// takes the connection and never answers must not keep the program alive.
const int kDefaultUploadTimeoutMs = 60000;
const int kBatchKeepDays = 7;
const int kLeftoverAgeSeconds = 60;
const char kClaimMarker[] = ".claimed"; // hidden: never uploaded itself

QString g_logFile;

// Logs go to "<datapath>/crashreporter/reporter.log" with "--writelog" "1",
// nowhere otherwise: the program shares the client's terminal.
void writeLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_logFile.isEmpty())
        return;
    QFile file(g_logFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' '
                   + message.toUtf8() + '\n');
}

// Fields of the upload form, by the command-line flag they come from.
const QPair<const char *, const char *> kDetailFields[] = {
        {"guid", "--mg"},
        {"user", "--user"},
        {"version", "--mv"},
        {"institution", "--inst"},
        {"description", "--desc"},
        {"master", "--mn"},
        {"product", "--pn"},
        {"productTn", "--tn"},
        {"userType", "--utype"},
        {"server", "--url"},
};

// A file name safe inside a quoted form-data header.
QString headerSafe(QString name)
{
    name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return name.replace(QLatin1Char('"'), QLatin1Char('_'))
            .replace(QLatin1Char('\\'), QLatin1Char('_'));
}

} // namespace

Reporter::Reporter(const QStringList &arguments, QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i + 1 < arguments.size(); i += 2)
        m_options.insert(arguments.at(i), arguments.at(i + 1));
    for (const auto &field : kDetailFields)
        m_details.insert(QLatin1String(field.first), option(field.second));

    m_dataPath = option("--datapath");
    if (m_dataPath.isEmpty()) // started without arguments: the client's data folder
        m_dataPath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QLatin1String("/classdesk");
    if (option("--writelog") == QLatin1String("1"))
        g_logFile = recordsDir() + QLatin1String("/reporter.log");
    qInstallMessageHandler(writeLog);

    bool ok = false;
    const int idleMs = qEnvironmentVariableIntValue("CLASSDESK_REPORTER_IDLE_MS", &ok);
    m_idleTimer.setInterval(ok && idleMs > 0 ? idleMs : kDefaultIdleMs);
    const int uploadMs = qEnvironmentVariableIntValue("CLASSDESK_REPORTER_UPLOAD_TIMEOUT_MS", &ok);
    m_uploadTimeoutMs = ok && uploadMs > 0 ? uploadMs : kDefaultUploadTimeoutMs;
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &Reporter::quitWhenIdle);
    connect(&m_server, &QLocalServer::newConnection, this, &Reporter::onNewConnection);
}

bool Reporter::start()
{
    QJsonObject start{{"pid", QCoreApplication::applicationPid()},
                      {"program", QCoreApplication::applicationFilePath()},
                      {"argv", QJsonArray::fromStringList(QCoreApplication::arguments().mid(1))}};
    appendRecord(QStringLiteral("starts.jsonl"),
                 QJsonDocument(start).toJson(QJsonDocument::Compact));

    const QString mode = qEnvironmentVariable("CLASSDESK_REPORTER_MODE");
    if (mode == QLatin1String("exit"))
        return false;
    if (mode != QLatin1String("noserver"))
        listenUnlessServed();
    queueUploads();
    m_idleTimer.start();
    QMetaObject::invokeMethod(this, &Reporter::uploadNext, Qt::QueuedConnection);
    return true;
}

QString Reporter::recordsDir() const
{
    const QString path = m_dataPath + QLatin1String("/crashreporter");
    QDir().mkpath(path);
    return path;
}

void Reporter::appendRecord(const QString &fileName, const QByteArray &line) const
{
    QFile file(recordsDir() + QLatin1Char('/') + fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

void Reporter::listenUnlessServed()
{
    // Listening for the owner only replaces the socket file even while a live
    // copy serves under it, so ask first.
    const QString name = ns_localsocket::socketPath(ns_reporter::reporterServerName());
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) {
        qDebug() << "another copy serves" << name;
        m_servedElsewhere = true;
        return;
    }
    QLocalServer::removeServer(name); // left by a copy that died
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name))
        qWarning() << "cannot listen:" << m_server.errorString();
}

void Reporter::onNewConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
    }
}

void Reporter::readFrame(QLocalSocket *socket)
{
    // One frame per connection: UTF-8 up to the first NUL byte.
    const QByteArray received = socket->readAll();
    const QByteArray frame
            = received.left(received.indexOf('\0') < 0 ? received.size() : received.indexOf('\0'));
    appendRecord(QStringLiteral("frames.txt"), frame);
    m_idleTimer.start();

    const QJsonObject object = QJsonDocument::fromJson(frame).object();
    if (object.value(QLatin1String("needAck")).toInt() == 1) {
        socket->write(frame);
        socket->flush();
    }
    socket->disconnectFromServer();
}

void Reporter::queueUploads()
{
    const QString given = option("--dir");
    if (!given.isEmpty() && option("--noupload") != QLatin1String("1") && claim(given))
        m_pendingUploads.append(QDir::cleanPath(given));

    // Left behind: made well before this start, so no client is filling it
    // and no reporter of its own is on its way.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime leftBefore = now.addSecs(-kLeftoverAgeSeconds);
    const QDateTime oldest = now.addDays(-kBatchKeepDays);
    QDir zip(m_dataPath + QLatin1String("/logs/zip"));
    const QFileInfoList batches = zip.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &batch : batches) {
        const QString path = QDir::cleanPath(batch.absoluteFilePath());
        const QDateTime made = batchTime(batch);
        if (made < oldest)
            QDir(path).removeRecursively(); // never going to be wanted
        else if (made < leftBefore && option("--searchlog") == QLatin1String("1") && claim(path))
            m_pendingUploads.append(path);
    }
}

QDateTime Reporter::batchTime(const QFileInfo &batch)
{
    // Batches are named "yyyyMMddhhmmss_<n>" after the time they were made.
    const QDateTime named = QDateTime::fromString(batch.fileName().section(QLatin1Char('_'), 0, 0),
                                                  QStringLiteral("yyyyMMddhhmmss"));
    return named.isValid() ? named : batch.lastModified();
}

bool Reporter::claim(const QString &batchDir)
{
    // Several copies may run at once: each batch goes up with one of them.
    QFile marker(batchDir + QLatin1Char('/') + QLatin1String(kClaimMarker));
    return marker.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

void Reporter::uploadNext()
{
    if (m_uploading)
        return;
    if (m_pendingUploads.isEmpty()) {
        if (m_servedElsewhere) // the serving copy answers the client
            QCoreApplication::quit();
        return;
    }
    const QString batchDir = m_pendingUploads.takeFirst();
    const QUrl url(ns_reporter::uploadUrl(option("--reporturl")));
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        qWarning() << "no report server to upload to:" << url;
        m_pendingUploads.clear();
        uploadNext();
        return;
    }

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto detail = m_details.cbegin(); detail != m_details.cend(); ++detail) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(detail.key()));
        part.setBody(detail.value().toUtf8());
        form->append(part);
    }
    const QFileInfoList files = QDir(batchDir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        auto *file = new QFile(info.absoluteFilePath(), form);
        if (!file->open(QIODevice::ReadOnly))
            continue;
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                               .arg(headerSafe(info.fileName())));
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       QStringLiteral("application/octet-stream"));
        part.setBodyDevice(file);
        form->append(part);
    }

    m_uploading = true;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_uploadTimeoutMs);
    QNetworkReply *reply = m_network.post(request, form);
    form->setParent(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, batchDir] {
        onUploadFinished(reply, batchDir);
    });
}

void Reporter::onUploadFinished(QNetworkReply *reply, const QString &batchDir)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    if (status >= 200 && status < 300) {
        QDir(batchDir).removeRecursively();
    } else {
        qWarning() << "upload failed:" << batchDir << status << reply->errorString();
        QFile::remove(batchDir + QLatin1Char('/')
                      + QLatin1String(kClaimMarker)); // a later copy may retry
    }
    // Recorded once the batch is settled, so a reader never sees it half-way.
    const QJsonObject upload{{"dir", batchDir}, {"status", status}};
    appendRecord(QStringLiteral("uploads.jsonl"),
                 QJsonDocument(upload).toJson(QJsonDocument::Compact));
    m_uploading = false;
    uploadNext();
}

void Reporter::quitWhenIdle()
{
    if (m_uploading) {
        m_idleTimer.start();
        return;
    }
    qDebug() << "no frame for" << m_idleTimer.interval() << "ms; ending";
    QCoreApplication::quit();
}
