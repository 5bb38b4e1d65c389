// The courseware pages' document messages: the body a page sends, and the
// body another participant's message hands to the page, are JSON written
// again before they stand in a command or a script. Whatever comes in, the
// command stays one object with its own members, and a rewritten body is
// one JSON value that rewrites to itself. (Qt writes whole numbers beyond
// 2^53 through a double: such a body arrives rounded, as any JSON reader
// would read it.)
#include "fuzzsupport.h"

#include "adapter/imsession/onlinedoccommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// One JSON value; invalid when text holds anything else.
QJsonValue parsedValue(const QString &text)
{
    QJsonParseError error{};
    const QJsonArray array
            = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &error).array();
    return error.error == QJsonParseError::NoError && array.size() == 1
                   ? array.at(0)
                   : QJsonValue(QJsonValue::Undefined);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(FuzzSupport::bytes(data, size));
    if (FuzzSupport::hasDuplicateJsonKeys(input))
        return kRejectInput;
    // "<document id>\x01<message name>\x01<body>"
    const QStringList parts = input.split(QChar(1));
    const QString docId = parts.value(0);
    const QString msg = parts.value(1);
    const QString body = parts.mid(2).join(QChar(1));

    const QString rewritten = OnlineDocCommands::rewrittenJson(body);
    if (!rewritten.isEmpty()) {
        if (parsedValue(rewritten).isUndefined())
            FuzzSupport::fail("a rewritten body is no JSON value", rewritten);
        if (OnlineDocCommands::rewrittenJson(rewritten) != rewritten)
            FuzzSupport::fail("a rewritten body changes when rewritten again", rewritten);
    }

    const QString command = OnlineDocCommands::docSendMessage(docId, msg, body);
    if (command.isEmpty() != rewritten.isEmpty())
        FuzzSupport::fail("a command for a body that is no JSON, or none for one that is", body);
    if (command.isEmpty())
        return 0;
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError)
        FuzzSupport::fail("the command is no JSON", command);
    const QJsonObject content = object.value(QStringLiteral("content")).toObject();
    if (object.keys() != QStringList{"cmd", "content", "docID"}
        || content.keys() != QStringList{"body", "msg"}
        || object.value(QStringLiteral("cmd")).toString() != QLatin1String("docSendMessage")
        || object.value(QStringLiteral("docID")).toString() != docId
        || content.value(QStringLiteral("msg")).toString() != msg
        || content.value(QStringLiteral("body")) != parsedValue(rewritten))
        FuzzSupport::fail("the command's members moved", command);
    return 0;
}
