// The launch link as the program reads it at start-up and when a later start
// hands it over, into the least context: no business server, so a user or a
// class given by the link is parsed, logged about and then refused.
//
// Besides crashes it checks the one promise the reading makes about the
// link's credentials: no log line holds a token, password, signature or
// command value that the link gave, in whatever form the link carried it
// (plain, percent-encoded, Base64, single-quoted, broken JSON).
#include "clientcontext.h"
#include "commandlineparser.h"
#include "fuzzsupport.h"
#include "logcapture.h"
#include "model/usermanager.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

// Shorter values are too likely to stand in a log line by chance ("1", "id").
constexpr int kMinSecretLength = 6;

/*
 * What the link gives: the credential values it carries and the text it may
 * show in the clear (the link before its query, the other query values, the
 * records' keys and other values). A value that is also public text cannot
 * be told apart in a log line and is not checked.
 */
struct LinkTexts
{
    QSet<QString> secrets;
    QString publicText;
    bool hasDuplicateKeys = false;

    void addSecret(const QString &value)
    {
        if (value.size() >= kMinSecretLength)
            secrets.insert(value);
    }

    void addJsonValue(const QJsonValue &value)
    {
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                publicText += it.key() + QChar(0);
                if (isCredentialKey(it.key()) && !it.value().isObject() && !it.value().isArray())
                    addSecret(Json::getValueString(it.value()));
                else
                    addJsonValue(it.value());
            }
        } else if (value.isArray()) {
            for (const QJsonValue &element : value.toArray())
                addJsonValue(element);
        } else {
            publicText += Json::getValueString(value) + QChar(0);
        }
    }

    // One reading of a record: JSON when it parses, else key-value pairs as
    // a broken record shows them.
    void addRecord(const QString &text)
    {
        if (FuzzSupport::hasDuplicateJsonKeys(text)) {
            hasDuplicateKeys = true;
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isObject()) {
            addJsonValue(document.object());
            publicText += withoutSecrets(text) + QChar(0);
            return;
        }
        // A quoted name before ':' or '=' (JSON-like), or a bare one before '='
        // (query-like); a bare word before ':' is the text of a key or value.
        static const QRegularExpression pair(QStringLiteral(
                R"re((?:["'](\w+)["']|(\w+)(?=\s*=))\s*[:=]\s*(?:"([^"]*)"?|'([^']*)'?|([^\s,;&}\]"']*)))re"));
        QString shown = text;
        auto it = pair.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString key = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            if (!isCredentialKey(key))
                continue;
            for (int group = 3; group <= 5; ++group) {
                if (match.capturedLength(group) > 0) {
                    addSecret(match.captured(group));
                    shown.replace(match.capturedStart(group),
                                  match.capturedLength(group),
                                  QString(match.capturedLength(group), QChar(0)));
                }
            }
        }
        publicText += shown + QChar(0);
    }

    // The record's text with every credential value blanked where it stands,
    // as JSON writes it (a value's own text needs its quotes and backslashes
    // escaped there, so its plain form elsewhere is not its own): what is
    // left is shown in the clear, its structure included, and a value found
    // there ('id":"abcdef' beside the key "id") is no finding.
    QString withoutSecrets(QString text) const
    {
        for (const QString &secret : secrets) {
            const QByteArray quoted
                    = QJsonDocument(QJsonArray{secret}).toJson(QJsonDocument::Compact);
            const QString written = QString::fromUtf8(quoted.mid(2, quoted.size() - 4));
            text.replace(written, QString(written.size(), QChar(0)));
        }
        return text;
    }

    // Every form a record may take on its way: as the query gives it, fully
    // percent-decoded, single quotes made double, Base64-decoded.
    void addRecordForms(const QString &value)
    {
        const QString decoded = decodeUrl(value);
        for (const QString &form : {value, decoded}) {
            addRecord(form);
            addRecord(QString(form).replace(QLatin1Char('\''), QLatin1Char('"')));
            addRecord(decodeFromBase64(form));
        }
    }
};

LinkTexts readLink(const QString &link)
{
    LinkTexts texts;
    texts.publicText = link.left(link.indexOf(QLatin1Char('?'))) + QChar(0);
    const QUrlQuery query(QUrl(link, QUrl::TolerantMode));
    for (const QUrl::ComponentFormattingOption form : {QUrl::PrettyDecoded, QUrl::FullyDecoded}) {
        const auto items = query.queryItems(form);
        for (const auto &item : items) {
            if (item.first == QLatin1String("user") || item.first == QLatin1String("class")) {
                texts.publicText += item.first + QChar(0);
                texts.addRecordForms(item.second);
            } else if (isCredentialKey(item.first)) {
                texts.publicText += item.first + QChar(0);
                texts.addSecret(item.second);
                texts.addSecret(decodeUrl(item.second));
                texts.addSecret(QString(item.second).replace(QLatin1Char('\''), QLatin1Char('"')));
            } else {
                texts.publicText += item.first + QChar(0) + item.second + QChar(0)
                                    + decodeUrl(item.second) + QChar(0);
            }
        }
    }
    return texts;
}

// The log lines of one reading of the link in the least context.
QStringList logLinesOfReading(const QString &link)
{
    auto context = std::make_unique<ClientContext>();
    ClientContext::clientContext = context.get();
    LogCapture capture;
    CommandLineParser().parseInfoFromUrl(link);
    context.reset();
    UserManager::soleInstance->reset();
    // The charging class a link names is kept for the class room beside the
    // context; each input starts without one. (This program holds the
    // parser's global twice, its own and the core library's: at exit both
    // copies' destructors run on the one object the linker kept.)
    g_ChargingClassroomInfo.clear();
    return capture.messages();
}

// The fixed words of the reading's log lines ("--encodedata:", the program's
// name): a value that is part of them is no finding. Learnt from links whose
// own values are too short to be checked.
QString &fixedLogText()
{
    static QString text;
    return text;
}

void learnFixedLogText()
{
    const QString user = QStringLiteral(R"({"id":"u","token":"t"})");
    const QString links[] = {
            QStringLiteral("classdesk://enter"),
            QStringLiteral(
                    "classdesk://enter?version=1&app=a&usign=s&encodedata=0&user=%1&class=%2")
                    .arg(user, QStringLiteral(R"({"id":"c","command":"m"})")),
            QStringLiteral("classdesk://enter?encodedata=1&user=%1")
                    .arg(QString::fromLatin1(user.toUtf8().toBase64())),
            QStringLiteral("classdesk://enter?class={'id':'c','scenario':'1','token':'t'}"),
            QStringLiteral("other://enter?user=x"),
            QStringLiteral("classdesk://enter?starttype=1&command=m"),
    };
    for (const QString &link : links)
        fixedLogText() += logLinesOfReading(link).join(QChar(0)) + QChar(0);
}

// A link of a newer protocol version opens a box that waits for the user.
bool asksForANewerVersion(const QString &link)
{
    const QUrlQuery query(QUrl(link, QUrl::TolerantMode));
    return query.hasQueryItem(QStringLiteral("version"))
           && query.queryItemValue(QStringLiteral("version")).toInt() >= 2;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    g_AppName = QStringLiteral("classdesk");
    learnFixedLogText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString link = QString::fromUtf8(FuzzSupport::bytes(data, size));
    if (asksForANewerVersion(link))
        return kRejectInput;
    const LinkTexts texts = readLink(link);
    if (texts.hasDuplicateKeys)
        return kRejectInput;

    const QStringList lines = logLinesOfReading(link);
    for (const QString &secret : texts.secrets) {
        if (texts.publicText.contains(secret) || fixedLogText().contains(secret))
            continue;
        for (const QString &line : qAsConst(lines)) {
            if (line.contains(secret)) {
                FuzzSupport::fail("a credential value of the launch link is in a log line",
                                  QStringLiteral("value: %1\nline: %2").arg(secret, line));
            }
        }
    }
    return 0;
}
