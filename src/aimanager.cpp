#include "aimanager.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "utils/eventwait.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTime>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAiManager, "classdesk.ai")

namespace {

// A moment starts when the position comes this close to its begin, and ends
// when the position leaves it by more.
const int kMomentMarginMs = 1000;
// The service has no deadline of its own; a dead one must not hold the
// waiting slot for ever.
const int kTransferTimeoutMs = 30000;

const char kJsonError[] = "JSON格式错误";

// The service addresses are settings: the parameter table may replace them.
QString serviceBase(bool production)
{
    const QString key
            = production ? QStringLiteral("aiServerUrl") : QStringLiteral("aiTestServerUrl");
    const ClientContext *context = ClientContext::clientContext;
    const QString configured = context ? context->getParameter(key) : QString();
    if (!configured.isEmpty())
        return removeLastSlash(configured);
    return production ? QStringLiteral("https://ai.classdesk.example")
                      : QStringLiteral("https://ai-test.classdesk.example");
}

bool isProduction()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->getParameter(QStringLiteral("evniornment")) == "online";
}

QString aiManagerCurrentToken()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser ? context->currentUser->token : QString();
}

QJsonObject parseObject(const QString &text, bool *ok)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    *ok = error.error == QJsonParseError::NoError;
    return document.object();
}

QString requestBody(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

// Waits, at most the transfer bound, for the reply and reads its body as
// UTF-8 up to the first NUL byte. The reply goes with its manager.
QString waitForReplyText(QNetworkReply *reply)
{
    if (!reply->isFinished()
        && !eventwait::until(reply, &QNetworkReply::finished, kTransferTimeoutMs)) {
        qCWarning(lcAiManager).noquote() << "aiManager request unanswered:" << reply->url().path();
        reply->abort();
    }
    if (reply->error() != QNetworkReply::NoError)
        qCWarning(lcAiManager).noquote()
                << "aiManager request failed:" << reply->url().path() << reply->errorString();
    return fromUtf8Str(reply->readAll().constData());
}

} // namespace

aiManager::aiManager(QObject *parent)
    : QObject(parent)
    , m_resultTimer(new QTimer(this))
{
    connect(m_resultTimer, &QTimer::timeout, this, &aiManager::slot_aiGetResult);
}

aiManager::~aiManager()
{
    bRun = false;
    bStart = false;
    m_resultTimer->stop();
}

void aiManager::init(const QString &addInsJson, const QString &componentsJson)
{
    qCDebug(lcAiManager).noquote()
            << "aiManager:Start addInsJson=" + addInsJson + " componentsJson=" + componentsJson;
    QString addIns;
    QString components;
    httpSynGet(addInsJson, addIns);
    httpSynGet(componentsJson, components);
    parseJson(addIns, components);
}

void aiManager::start()
{
    bStart = true;
}

void aiManager::stop()
{
    if (bRun)
        aiStop(m_current);
    bRun = false;
    bStart = false;
}

void aiManager::parseJson(const QString &addIns, const QString &components)
{
    QJsonParseError addInsError{};
    QJsonParseError componentsError{};
    const QJsonDocument addInsDocument = QJsonDocument::fromJson(addIns.toUtf8(), &addInsError);
    const QJsonDocument componentsDocument
            = QJsonDocument::fromJson(components.toUtf8(), &componentsError);
    if (addInsError.error != QJsonParseError::NoError
        || componentsError.error != QJsonParseError::NoError) {
        qCWarning(lcAiManager) << kJsonError;
        return;
    }

    const QJsonObject addInsById = addInsDocument.object();
    for (const QJsonValue &component : componentsDocument.array()) {
        _AIRecord record;
        record.cid = Json::getValueString(component.toObject().value(QStringLiteral("cid")));
        const QJsonObject addIn = addInsById.value(record.cid).toObject();
        const QJsonValue times = addIn.value(QStringLiteral("radioTimes"));
        if (!times.isArray())
            continue;
        record.begin = strToTimes(times.toArray().at(0).toString());
        record.end = strToTimes(times.toArray().at(1).toString());
        record.duration = record.end - record.begin;
        if (record.duration <= 0) {
            qCDebug(lcAiManager) << "aiManager::parseJson endtime-starttime<=0";
            continue;
        }
        const QJsonValue words = addIn.value(QStringLiteral("words"));
        if (!words.isArray())
            continue;
        record.word = words.toArray().at(0).toObject().value(QStringLiteral("word")).toString();
        m_records.push_back(record);
    }

    qCDebug(lcAiManager) << "aiManager::parseJson begin, num=" << m_records.size();
    for (const _AIRecord &record : m_records) {
        qCDebug(lcAiManager).noquote().nospace()
                << "aiManager::parseJson cid=" << record.cid << " begin=" << record.begin
                << " end=" << record.end << " word=" << record.word;
    }
    qCDebug(lcAiManager) << "aiManager::parseJson end";
}

int aiManager::strToTimes(const QString &text)
{
    // An unreadable time has -1 in every part.
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss:zzz"));
    return time.hour() * 3600000 + time.minute() * 60000 + time.second() * 1000 + time.msec();
}

QString aiManager::getAIServerUrl(const QString &kind) const
{
    if (kind != QLatin1String("start") && kind != QLatin1String("stop")
        && kind != QLatin1String("process"))
        return QString();
    return serviceBase(isProduction()) + QStringLiteral("/api/interaction/") + kind;
}

void aiManager::slot_playStateChanged(QMediaPlayer::State state, QMediaPlayer::State)
{
    if (!bStart || !bRun)
        return;
    if (state == QMediaPlayer::StoppedState) {
        qCDebug(lcAiManager) << "aiManager::slot_playStateChanged stop";
        bRun = false;
        aiStop(m_current);
    } else if (state == QMediaPlayer::PausedState) {
        qCDebug(lcAiManager) << "aiManager::slot_playStateChanged pause";
        bRun = false;
        aiStop(m_current);
        m_resultTimer->start(m_resultDelayMs);
    }
}

void aiManager::slot_timechange(qint64 position)
{
    qCDebug(lcAiManager).nospace() << "aiManager::slot_timechange, bStart=" << bStart
                                   << " bRun=" << bRun << " times=" << position;
    if (!bStart)
        return;
    if (!bRun) {
        startNextMoments(position);
        return;
    }
    if (position < qint64(m_current.begin) - kMomentMarginMs
        || position > qint64(m_current.end) + kMomentMarginMs) {
        bRun = false;
        aiStop(m_current);
        m_resultTimer->start(m_resultDelayMs);
    }
}

void aiManager::startNextMoments(qint64 position)
{
    // By index and by value: the requests below run event loops.
    for (size_t index = 0; index < m_records.size(); ++index) {
        const _AIRecord record = m_records[index];
        if (qAbs(position - qint64(record.begin)) > kMomentMarginMs)
            continue;
        if (!ClientContext::clientContext || !ClientContext::clientContext->currentUser
            || !appcontext::currentClass()) {
            qCWarning(lcAiManager) << "aiManager: no current user or class, moment not started";
            return;
        }
        // The service keeps one interaction open per moment started: close
        // the previous one before the next.
        if (bRun)
            aiStop(m_current);
        m_resultTimer->stop();
        bRun = true;
        m_current = record;
        aiStart(m_current);
    }
}

void aiManager::aiStart(const _AIRecord &record)
{
    qCDebug(lcAiManager) << "AiManager::aiStart()";
    http_TeachStartInteraction(m_interactionId);
    emit signal_aiStart(
            QString::number(m_interactionId), record.word, record.duration, record.begin);
}

void aiManager::aiStop(const _AIRecord &record)
{
    qCDebug(lcAiManager) << "AiManager::aiStop()";
    http_TeachStopInteraction();
    emit signal_aiStop(QString::number(m_interactionId), record.word, record.duration);
}

void aiManager::http_TeachStartInteraction(int &interactionId)
{
    const ClassEntry *entry = appcontext::currentClass();
    const QJsonObject body{{QStringLiteral("type"), m_type},
                           {QStringLiteral("lesson_id"), entry ? entry->getClassId() : QString()},
                           {QStringLiteral("course_id"), entry ? entry->roomId : QString()},
                           {QStringLiteral("is_Ai"), 1}};
    QString reply;
    httpSynPost(getAIServerUrl(QStringLiteral("start")), requestBody(body), reply);
    qCDebug(lcAiManager).noquote() << "aiManager::http_TeachStartInteraction response=" + reply;
    bool ok = false;
    const QJsonObject answer = parseObject(reply, &ok);
    if (!ok) {
        qCWarning(lcAiManager) << kJsonError;
        return;
    }
    interactionId = answer.value(QStringLiteral("data"))
                            .toObject()
                            .value(QStringLiteral("interaction_id"))
                            .toInt(0);
    qCDebug(lcAiManager) << "aiManager::http_TeachStartInteraction, interaction_id="
                         << interactionId;
}

void aiManager::http_TeachStopInteraction()
{
    const QJsonObject body{{QStringLiteral("interaction_id"), m_interactionId}};
    QString reply;
    httpSynPost(getAIServerUrl(QStringLiteral("stop")), requestBody(body), reply);
    qCDebug(lcAiManager).noquote() << "aiManager::http_TeachStopInteraction response=" + reply;
}

void aiManager::http_TeachGetResult(QString &reply)
{
    const QJsonObject body{{QStringLiteral("type"), m_type},
                           {QStringLiteral("interaction_id"), m_interactionId}};
    httpSynPost(getAIServerUrl(QStringLiteral("process")), requestBody(body), reply);
    qCDebug(lcAiManager).noquote() << "aiManager::http_TeachGetResult response=" + reply;
    bool ok = false;
    const QJsonObject answer = parseObject(reply, &ok);
    if (!ok) {
        qCWarning(lcAiManager) << kJsonError;
        return;
    }
    const QJsonValue info = answer.value(QStringLiteral("data")).toObject().value("info");
    if (info.isArray())
        sendRewards(info.toArray());
}

void aiManager::sendRewards(const QJsonArray &info)
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = appcontext::currentClass();
    if (!context || !context->businessService || !entry) {
        qCWarning(lcAiManager) << "aiManager: no business client or class, rewards not sent";
        return;
    }
    for (const QJsonValue &element : info) {
        const QJsonObject result = element.toObject();
        const int studentId = result.value(QStringLiteral("student_id")).toInt(0);
        const int points = result.value(QStringLiteral("point")).toInt(0);
        const bool sent = context->businessService->sendClassReward(entry->getClassId(),
                                                                    aiManagerCurrentToken(),
                                                                    {QString::number(studentId)},
                                                                    points,
                                                                    false);
        qCDebug(lcAiManager).noquote() << "aiManager::http_TeachGetResult AI Send Reward Finish:"
                                       << (sent ? "true" : "false");
    }
}

void aiManager::slot_aiGetResult()
{
    QString reply;
    http_TeachGetResult(reply);
    const QJsonObject summary{{QStringLiteral("type"), m_type},
                              {QStringLiteral("interaction_id"), m_interactionId},
                              {QStringLiteral("start"), 0}};
    emit signal_aiGetReslut(
            QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)));
    m_resultTimer->stop();
}

void aiManager::slot_aiSynTime() {}

void aiManager::httpSynGet(const QString &url, QString &reply)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(kTransferTimeoutMs);
    reply = waitForReplyText(manager.get(request));
}

void aiManager::httpSynPost(const QString &url, const QString &body, QString &reply)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setRawHeader("Authorization", aiManagerCurrentToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    reply = waitForReplyText(manager.post(request, body.toUtf8()));
}
