#include "classserverrun.h"

#include "testenvironment.h"
#include "testtiming.h"

#include <QDeadlineTimer>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <signal.h>

namespace {

const int kBoundMs = 60000;

ClassServerRun::Reply finish(QNetworkReply *reply)
{
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(kBoundMs);
    ClassServerRun::Reply answer;
    answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

QNetworkRequest requestFor(const QString &url, const QString &token)
{
    QNetworkRequest request{QUrl(url)};
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

} // namespace

bool ClassServerRun::Reply::ok() const
{
    const QJsonValue status = body.value("status");
    return status == QJsonValue("ok") || status == QJsonValue(1);
}

ClassServerRun::ClassServerRun()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

QJsonObject ClassServerRun::demonstrationSeed()
{
    return {{"users",
             QJsonArray{QJsonObject{{"id", kDemoTeacher},
                                    {"login", "teacher"},
                                    {"password", "pw-t"},
                                    {"name", "Ms Lin"},
                                    {"role", "teacher"}},
                        QJsonObject{{"id", kDemoStudent},
                                    {"login", "student"},
                                    {"password", "pw-s"},
                                    {"name", "Tom"},
                                    {"role", "student"}}}},
            {"classes",
             QJsonArray{QJsonObject{{"id", kDemoClass},
                                    {"title", "Demonstration"},
                                    {"teacher", kDemoTeacher},
                                    {"students", QJsonArray{kDemoStudent}}}}}};
}

ClassServerRun::~ClassServerRun()
{
    stop();
}

bool ClassServerRun::start(const QJsonObject &seed, const Options &options)
{
    m_options = options;
    m_folder = options.dataFolder.isEmpty() ? TestEnvironment::freshDir(
                       QStringLiteral("classserver-%1")
                               .arg(QRandomGenerator::global()->generate(), 0, 16))
                                            : options.dataFolder;
    return restart(seed);
}

bool ClassServerRun::restart(const QJsonObject &seed)
{
    stop();
    QStringList arguments{"--port",
                          "0",
                          "--broker-port",
                          QString::number(m_options.brokerPort),
                          "--media-port",
                          QString::number(m_options.mediaPort),
                          "--scribble-port",
                          "0",
                          "--data",
                          m_folder};
    arguments << m_options.moreArguments;
    if (!seed.isEmpty())
        arguments << "--seed"
                  << TestEnvironment::writeFile(
                             TestEnvironment::freshDir(
                                     QStringLiteral("classserver-seed-%1")
                                             .arg(QRandomGenerator::global()->generate(), 0, 16))
                                     + "/seed.json",
                             QJsonDocument(seed).toJson());
    return launch(arguments);
}

bool ClassServerRun::launch(const QStringList &arguments)
{
    m_process.start(qEnvironmentVariable("CLASSDESK_CLASSSERVER"), arguments);
    static const QRegularExpression ready(
            QStringLiteral("listening on (\\S+) broker (\\S+) pid (\\d+) scribble (\\d+) "
                           "media (\\S+) pid (\\d+)"));
    // An earlier run's line is not this one's.
    const int start = QString::fromUtf8(m_output).size();
    // A sanitized server, its broker and its media room server start
    // several times slower.
    const QDeadlineTimer deadline(TestTiming::scaledMs(kBoundMs));
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        m_output += m_process.readAll();
        const QRegularExpressionMatch match = ready.match(QString::fromUtf8(m_output), start);
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1);
            m_brokerAddress = match.captured(2);
            m_brokerPid = match.captured(3).toLongLong();
            m_scribblePort = quint16(match.captured(4).toUInt());
            m_mediaAddress = QUrl(match.captured(5));
            m_mediaPid = match.captured(6).toLongLong();
            const QStringList warnings = threadWarnings();
            if (!warnings.isEmpty()) {
                qWarning("the class server started with thread warnings: %s",
                         qPrintable(warnings.join(QLatin1Char('\n'))));
                return false;
            }
            return true;
        }
    }
    m_output += m_process.readAll();
    qWarning("the class server did not start: %s", m_output.constData());
    return false;
}

int ClassServerRun::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(kBoundMs))
        TestEnvironment::stopProcess(m_process);
    m_output += m_process.readAll();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void ClassServerRun::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(kBoundMs);
    m_output += m_process.readAll();
    if (m_brokerPid > 0)
        ::kill(pid_t(m_brokerPid), SIGKILL);
}

quint16 ClassServerRun::brokerPort() const
{
    return quint16(QUrl(m_brokerAddress).port());
}

QByteArray ClassServerRun::output()
{
    m_output += m_process.readAll();
    return m_output;
}

QStringList ClassServerRun::threadWarnings()
{
    // What Qt prints when an object is created, timed or notified from a
    // thread other than its own.
    static const QRegularExpression warning(
            QStringLiteral("different thread|another thread|moveToThread"));
    QStringList found;
    for (const QString &line : QString::fromUtf8(output()).split(QLatin1Char('\n')))
        if (line.contains(warning))
            found << line;
    return found;
}

ClassServerRun::Reply
ClassServerRun::post(const QString &path, const Fields &fields, const QString &token) const
{
    return postTo(m_baseUrl, path, fields, token);
}

ClassServerRun::Reply ClassServerRun::postTo(const QString &base,
                                             const QString &path,
                                             const Fields &fields,
                                             const QString &token,
                                             const FilePart &file) const
{
    QNetworkAccessManager manager;
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &field : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(field.first));
        part.setBody(field.second.toUtf8());
        form->append(part);
    }
    if (!file.fileName.isEmpty()) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                               .arg(file.field, file.fileName));
        part.setBody(file.content);
        form->append(part);
    }
    QNetworkReply *reply = manager.post(requestFor(base + path, token), form);
    form->setParent(reply);
    return finish(reply);
}

ClassServerRun::Reply ClassServerRun::get(const QString &pathAndQuery, const QString &token) const
{
    return getFrom(m_baseUrl, pathAndQuery, token);
}

ClassServerRun::Reply ClassServerRun::getFrom(const QString &base,
                                              const QString &pathAndQuery,
                                              const QString &token) const
{
    QNetworkAccessManager manager;
    return finish(manager.get(requestFor(base + pathAndQuery, token)));
}

QJsonObject ClassServerRun::seedUser(const char *id, const char *login, const char *role)
{
    return QJsonObject{{"id", id},
                       {"login", login},
                       {"password", QStringLiteral("pw-%1").arg(login)},
                       {"name", login},
                       {"role", role}};
}

QString ClassServerRun::logIn(const char *login) const
{
    return logIn(QString::fromUtf8(login), QStringLiteral("pw-%1").arg(login));
}

QString ClassServerRun::logIn(const QString &login, const QString &password) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request = requestFor(m_baseUrl + "/page/login", QString());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QByteArray body = QJsonDocument(QJsonObject{{"login", login}, {"password", password}})
                                    .toJson(QJsonDocument::Compact);
    const Reply reply = finish(manager.post(request, body));
    return reply.ok() ? reply.body.value("data").toObject().value("token").toString() : QString();
}

QStringList ClassServerRun::brokerLogIn(const QString &userId, const QString &token) const
{
    return {"-h",
            "127.0.0.1",
            "-p",
            QString::number(brokerPort()),
            "-V",
            "mqttv5",
            "-q",
            "1",
            "-u",
            userId,
            "-P",
            token};
}

bool ClassServerRun::publish(const QString &userId,
                             const QString &token,
                             const QString &topic,
                             const QString &message) const
{
    QProcess publisher;
    publisher.setProcessChannelMode(QProcess::MergedChannels);
    publisher.start("mosquitto_pub",
                    brokerLogIn(userId, token) + QStringList{"-t", topic, "-m", message});
    return publisher.waitForFinished(kBoundMs) && publisher.exitCode() == 0
           && !publisher.readAll().contains("Not authorized");
}

std::unique_ptr<QProcess> ClassServerRun::subscribe(const QString &userId,
                                                    const QString &token,
                                                    const QStringList &topics) const
{
    auto subscriber = std::make_unique<QProcess>();
    subscriber->setProcessChannelMode(QProcess::MergedChannels);
    // Line-buffered: its standard output is a pipe, and the answer to the
    // subscription must show before the messages that follow it. The debug
    // lines tell when the broker answered the subscription.
    QStringList arguments = QStringList{"-oL", "mosquitto_sub"} + brokerLogIn(userId, token)
                            + QStringList{"-v", "-d"};
    for (const QString &topic : topics)
        arguments << "-t" << topic;
    subscriber->start("stdbuf", arguments);
    // Only looked at, not read: the caller reads the messages that follow.
    const QDeadlineTimer deadline(kBoundMs);
    while (subscriber->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        if (subscriber->peek(subscriber->bytesAvailable()).contains("SUBACK"))
            return subscriber;
        subscriber->waitForReadyRead(100);
    }
    qWarning("mosquitto_sub did not subscribe: %s", subscriber->readAll().constData());
    return nullptr;
}

QJsonObject ClassServerRun::clientAppIni(const QJsonObject &base) const
{
    const QString basePath
            = TestEnvironment::writeFile(m_folder + "-base-app.ini", QJsonDocument(base).toJson());
    QProcess print;
    print.start(qEnvironmentVariable("CLASSDESK_CLASSSERVER"),
                {"--port", QString::number(QUrl(m_baseUrl).port()), "--print-app-ini", basePath});
    if (!print.waitForFinished(kBoundMs))
        return {};
    return QJsonDocument::fromJson(print.readAllStandardOutput()).object();
}

QList<QJsonObject> ClassServerRun::records(const QString &path) const
{
    const QString connection = QStringLiteral("records-%1").arg(quintptr(this));
    QList<QJsonObject> found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral(
                    "SELECT user_id, class_id FROM records WHERE path = ? ORDER BY id"));
            query.addBindValue(path);
            if (query.exec()) {
                while (query.next())
                    found.append(QJsonObject{{"user_id", query.value(0).toString()},
                                             {"class_id", query.value(1).toString()}});
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

QString ClassServerRun::launchLink(const QString &token, const QString &classId) const
{
    for (const QJsonValue &entry :
         get(QStringLiteral("/page/classes"), token).body.value("data").toArray()) {
        const QJsonObject record = entry.toObject();
        if (classId.isEmpty() || record.value("id").toString() == classId)
            return record.value("launch").toString();
    }
    return QString();
}
