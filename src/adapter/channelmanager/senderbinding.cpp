#include "senderbinding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSenderbindingChannel, "classdesk.channel")

const QString kSenderKey = QStringLiteral("msg_sender");

// The sender a class start or end names.
const char kSenderbindingClassType[] = "class";
const QString kClassSenderKey = QStringLiteral("userId");

bool namesOther(const QJsonObject &object, const QString &key, const QString &senderId)
{
    const QString named = object.value(key).toString();
    return !named.isEmpty() && named != senderId;
}

// The text with "msg_sender" first: inserted, so that the rest keeps its
// exact form (numbers, order), unless an empty one is there to fill.
QString withSender(const QString &text, QJsonObject object, const QString &senderId)
{
    if (object.contains(kSenderKey)) {
        object.insert(kSenderKey, senderId);
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    const QString member = QString::fromUtf8(QJsonDocument(QJsonObject{{kSenderKey, senderId}})
                                                     .toJson(QJsonDocument::Compact))
                                   .mid(1)
                                   .chopped(1);
    const int open = text.indexOf(QLatin1Char('{')) + 1;
    return text.left(open) + member + (object.isEmpty() ? QString() : QStringLiteral(","))
           + text.mid(open);
}

} // namespace

namespace SenderBinding {

bool bind(const QString &type, const QString &senderId, QString *text)
{
    if (senderId.isEmpty())
        return true;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return true;
    const QJsonObject object = document.object();
    if (namesOther(object, kSenderKey, senderId)
        || (type == QLatin1String(kSenderbindingClassType)
            && namesOther(object, kClassSenderKey, senderId))) {
        qCWarning(lcSenderbindingChannel).noquote()
                << QStringLiteral("channellog:a message of %1 naming another sender, dropped: %2")
                           .arg(senderId, *text);
        return false;
    }
    if (object.value(kSenderKey).toString().isEmpty())
        *text = withSender(*text, object, senderId);
    return true;
}

} // namespace SenderBinding
