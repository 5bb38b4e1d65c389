#include "pagebridge.h"

#include "cefapiadapter.h"

#include <QGenericArgument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QTimer>

#include <array>

Q_LOGGING_CATEGORY(lcPageBridge, "classdesk.webpane.bridge")

namespace {

// A call's kind follows the prefix: prompt("<prefix>act", payload).
const QString kPromptPrefix = QStringLiteral("classdesk-bridge:");
const char kTagAct[] = "JS_API";
const char kTagAnswer[] = "JS_API_SYNC";
// QMetaMethod::invoke takes at most ten arguments.
const int kMaxArguments = 10;

// Made once per document. The objects' functions hand each call to prompt()
// kept from before any page script ran, so that a page replacing prompt does
// not cut its own bridge; the value comes back as a one-element JSON array so
// that any text (NUL characters too) arrives whole.
const char kBridgeScript[] = R"JS((function () {
  'use strict';
  if (!Object.prototype.hasOwnProperty.call(window, '__classdeskPrompt'))
    Object.defineProperty(window, '__classdeskPrompt', { value: window.prompt.bind(window) });
  var send = window.__classdeskPrompt;
  var objects = %1;
  Object.keys(objects).forEach(function (name) {
    var target = {};
    Object.keys(objects[name]).forEach(function (fn) {
      var kind = objects[name][fn];
      target[fn] = function () {
        var payload = JSON.stringify({ o: name, f: fn, a: Array.prototype.slice.call(arguments) });
        var answer = send('%2' + kind, payload);
        if (kind !== 'answer')
          return undefined;
        return answer === null ? null : JSON.parse(answer)[0];
      };
    });
    window[name] = Object.freeze(target);
  });
})();
)JS";

bool hasTag(const QMetaMethod &method, const char *tag)
{
    return qstrcmp(method.tag(), tag) == 0;
}

bool isPageSlot(const QMetaMethod &method)
{
    if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Public)
        return false;
    if (hasTag(method, kTagAct))
        return true;
    return hasTag(method, kTagAnswer) && method.returnType() == QMetaType::QString;
}

// The tagged slot named name that fits count arguments best: the same number
// of parameters, else the nearest (missing arguments are default values,
// extra ones are dropped, as a script function would take them).
QMetaMethod pageSlot(const QMetaObject *meta, const QString &name, int count)
{
    QMetaMethod best;
    const QByteArray wanted = name.toUtf8();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != wanted || !isPageSlot(method))
            continue;
        if (!best.isValid()
            || qAbs(method.parameterCount() - count) < qAbs(best.parameterCount() - count))
            best = method;
    }
    return best;
}

// The page's value as the parameter type wants it. Objects and arrays given
// for text arrive as their JSON text.
bool toParameter(const QVariant &value, int type, QVariant *parameter)
{
    if (type == QMetaType::QVariant) {
        *parameter = value;
        return true;
    }
    if (!value.isValid() || value.isNull()) {
        *parameter = QVariant(type, nullptr);
        return true;
    }
    const int valueType = value.userType();
    if (type == QMetaType::QString
        && (valueType == QMetaType::QVariantMap || valueType == QMetaType::QVariantList)) {
        *parameter = QString::fromUtf8(
                QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
        return true;
    }
    if (type == QMetaType::QString && valueType != QMetaType::QString
        && valueType != QMetaType::Double && valueType != QMetaType::Bool)
        return false;
    *parameter = value;
    return parameter->convert(type);
}

QString answerText(const QString &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

int defaultPort(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        return 443;
    if (url.scheme() == QLatin1String("http"))
        return 80;
    return -1;
}

// Documents from data: addresses and written by the client have no origin of
// their own; the browser reports theirs without a host.
bool isOpaque(const QUrl &origin)
{
    return origin.host().isEmpty();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host()
           && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// scheme://host[:port], as a page's location.origin says it.
QUrl originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                        | QUrl::RemoveFragment);
}

class CallerOriginScope
{
public:
    CallerOriginScope(QUrl &slot, const QUrl &origin)
        : m_slot(slot)
        , m_previous(slot)
    {
        m_slot = origin;
    }
    ~CallerOriginScope() { m_slot = m_previous; }
    Q_DISABLE_COPY(CallerOriginScope)

private:
    QUrl &m_slot;
    QUrl m_previous;
};

} // namespace

PageBridge::PageBridge(QObject *parent)
    : QObject(parent)
{}

void PageBridge::setAdapter(CefApiAdapter *adapter)
{
    m_adapter = adapter;
    m_pending.clear();
}

QString PageBridge::script() const
{
    QJsonObject objects;
    if (m_adapter) {
        const QMetaObject *meta = m_adapter->metaObject();
        QJsonObject pageSlots;
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (isPageSlot(method))
                pageSlots.insert(QString::fromUtf8(method.name()),
                                 hasTag(method, kTagAnswer) ? QStringLiteral("answer")
                                                            : QStringLiteral("act"));
        }
        for (const QString &name : m_adapter->m_jsObjectNames)
            objects.insert(name, pageSlots);
        for (auto object = m_adapter->m_functions.cbegin(); object != m_adapter->m_functions.cend();
             ++object) {
            QJsonObject functions = objects.value(object.key()).toObject();
            for (auto function = object->cbegin(); function != object->cend(); ++function)
                functions.insert(function.key(),
                                 function->act ? QStringLiteral("act") : QStringLiteral("answer"));
            objects.insert(object.key(), functions);
        }
    }
    return QString::fromLatin1(kBridgeScript)
            .arg(QString::fromUtf8(QJsonDocument(objects).toJson(QJsonDocument::Compact)),
                 kPromptPrefix);
}

PageBridge::Outcome PageBridge::handlePrompt(const QUrl &frameUrl,
                                             const QUrl &pageUrl,
                                             const QString &message,
                                             const QString &payload,
                                             QString *answer)
{
    if (!message.startsWith(kPromptPrefix))
        return Outcome::NotOurs;
    if (!m_adapter)
        return Outcome::Refused;
    // Payloads may carry tokens: only names and origins are logged.
    const QUrl frameOrigin = originOf(frameUrl);
    const QJsonObject fields = QJsonDocument::fromJson(payload.toUtf8()).object();
    const Call call{frameOrigin,
                    fields.value(QLatin1String("o")).toString(),
                    fields.value(QLatin1String("f")).toString(),
                    fields.value(QLatin1String("a")).toArray().toVariantList()};
    if (call.object.isEmpty() || call.function.isEmpty()) {
        qCWarning(lcPageBridge) << "PageBridge: a page call without object or function, refused";
        return Outcome::Refused;
    }
    if (!originAccepted(frameOrigin, pageUrl)) {
        qCWarning(lcPageBridge).noquote()
                << "PageBridge: refused" << call.object + QLatin1Char('.') + call.function
                << "from a frame of" << frameOrigin.toString() << "in another origin's page";
        return Outcome::Refused;
    }
    switch (kindOf(call)) {
    case Kind::None:
        qCWarning(lcPageBridge).noquote()
                << QStringLiteral("PageBridge: the bridge offers no %1.%2, call refused")
                           .arg(call.object, call.function);
        return Outcome::Refused;
    case Kind::Act:
        m_pending.append(call);
        if (!m_runScheduled) {
            m_runScheduled = true;
            QTimer::singleShot(0, this, &PageBridge::runPendingCalls);
        }
        answer->clear();
        return Outcome::Answered;
    case Kind::Answer:
        break;
    }
    runPendingCalls();
    QString value;
    if (!m_adapter || !run(call, &value))
        return Outcome::Refused;
    *answer = answerText(value);
    return Outcome::Answered;
}

bool PageBridge::originAccepted(const QUrl &frameOrigin, const QUrl &pageUrl) const
{
    if (isOpaque(frameOrigin) ? isOpaque(pageUrl) : sameOrigin(frameOrigin, pageUrl))
        return true;
    return m_adapter->acceptsCallerOrigin(frameOrigin);
}

PageBridge::Kind PageBridge::kindOf(const Call &call) const
{
    const auto object = m_adapter->m_functions.constFind(call.object);
    if (object != m_adapter->m_functions.cend()) {
        const auto function = object->constFind(call.function);
        if (function != object->cend())
            return function->act ? Kind::Act : Kind::Answer;
    }
    if (!m_adapter->m_jsObjectNames.contains(call.object))
        return Kind::None;
    const QMetaMethod method = pageSlot(m_adapter->metaObject(), call.function, call.args.size());
    if (!method.isValid())
        return Kind::None;
    return hasTag(method, kTagAnswer) ? Kind::Answer : Kind::Act;
}

bool PageBridge::run(const Call &call, QString *answer)
{
    CallerOriginScope origin(m_adapter->m_callerOrigin, call.origin);
    const auto object = m_adapter->m_functions.constFind(call.object);
    if (object != m_adapter->m_functions.cend()) {
        const auto function = object->constFind(call.function);
        if (function != object->cend()) {
            // A copy: the handler may register functions anew.
            const CefApiAdapter::Handler handler = function->handler;
            std::string result;
            if (!handler(call.args, result))
                return false;
            *answer = QString::fromStdString(result);
            return true;
        }
    }
    return runSlot(call, answer);
}

bool PageBridge::runSlot(const Call &call, QString *answer)
{
    const QMetaMethod method = pageSlot(m_adapter->metaObject(), call.function, call.args.size());
    if (!method.isValid() || method.parameterCount() > kMaxArguments)
        return false;
    std::array<QVariant, kMaxArguments> values;
    std::array<QGenericArgument, kMaxArguments> arguments;
    for (int i = 0; i < method.parameterCount(); ++i) {
        const QVariant given = call.args.value(i);
        if (!toParameter(given, method.parameterType(i), &values[i])) {
            qCWarning(lcPageBridge).noquote()
                    << QStringLiteral("PageBridge: argument %1 of %2.%3 is no %4, call refused")
                               .arg(QString::number(i + 1),
                                    call.object,
                                    call.function,
                                    QString::fromLatin1(
                                            QMetaType::typeName(method.parameterType(i))));
            return false;
        }
        // A QVariant parameter takes the variant itself, others its content.
        arguments[i] = method.parameterType(i) == QMetaType::QVariant
                               ? QGenericArgument("QVariant", &values[i])
                               : QGenericArgument(QMetaType::typeName(method.parameterType(i)),
                                                  values[i].constData());
    }
    QString value;
    const QGenericReturnArgument result
            = hasTag(method, kTagAnswer) ? Q_RETURN_ARG(QString, value) : QGenericReturnArgument();
    if (!method.invoke(m_adapter,
                       Qt::DirectConnection,
                       result,
                       arguments[0],
                       arguments[1],
                       arguments[2],
                       arguments[3],
                       arguments[4],
                       arguments[5],
                       arguments[6],
                       arguments[7],
                       arguments[8],
                       arguments[9]))
        return false;
    *answer = value;
    return true;
}

void PageBridge::runPendingCalls()
{
    m_runScheduled = false;
    // A call may bind another bridge or end this one: take the list first.
    while (!m_pending.isEmpty() && m_adapter) {
        const Call call = m_pending.takeFirst();
        QString ignored;
        if (!run(call, &ignored))
            qCWarning(lcPageBridge).noquote()
                    << "PageBridge:" << call.object + QLatin1Char('.') + call.function
                    << "was not run";
    }
}
