#include "commandlineparser.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "utils/credentialmask.h"
#include "utils/installationrole.h"
#include "utils/json.h"
#include "utils/utility.h"
#include "view/common/uisettings.h"
#include "view/dialog/dialogbase.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cstring>

Q_LOGGING_CATEGORY(lcLaunch, "classdesk.launch")

QString g_ChargingClassroomInfo;

namespace {

const char kVezuScheme[] = "vezu";

// The URL as far as it may be logged: the query holds the user's credentials.
QString withoutQuery(const QString &url)
{
    return url.left(url.indexOf(QLatin1Char('?')));
}

// Pages may write JSON and ids with single quotes.
QString withDoubleQuotes(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1Char('"'));
}

bool parsesAsJson(const QString &text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

// Four or more single quotes: JSON that a page wrote with single quotes.
QString withDoubleQuotesIfSingleQuoted(const QString &record)
{
    return record.count(QLatin1Char('\'')) > 3 ? withDoubleQuotes(record) : record;
}

// A record of the query: Base64 of UTF-8 JSON when encoded, else JSON as the
// page wrote it. QUrlQuery leaves the escapes of delimiters such as ":" and ","
// in place, so a record a page percent-encoded whole (encodeURIComponent) is
// decoded fully; a record that parses as it stands is taken as it is.
QString decodeRecord(const QString &value, bool encoded)
{
    if (encoded)
        return decodeFromBase64(decodeUrl(value));
    const QString record = withDoubleQuotesIfSingleQuoted(value);
    if (value.contains(QLatin1Char('%')) && !parsesAsJson(record))
        return withDoubleQuotesIfSingleQuoted(decodeUrl(value));
    return record;
}

// The "type" of a user record; empty when it has none or does not parse.
QString roleOf(const QString &record)
{
    return QJsonDocument::fromJson(record.toUtf8())
            .object()
            .value(QLatin1String("type"))
            .toString();
}

// Tells the user why the link is refused, in a box of its own: at the start
// there is no window yet for the client's dialogs. Returns when the box has
// been closed.
void showRefusal(const QString &textKey)
{
    DialogBase box;
    box.setWindowTitle(QStringLiteral("waring"));
    auto *icon = new QLabel(&box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *text = new QLabel(UISettings::soleInstance()->getString(textKey), &box);
    text->setObjectName(QStringLiteral("warningText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto *message = new QHBoxLayout;
    message->addWidget(icon, 0, Qt::AlignTop);
    message->addWidget(text, 1);
    auto *layout = new QVBoxLayout(&box);
    layout->addLayout(message);
    layout->addWidget(buttons);
    box.setMinimumWidth(360);
    box.exec();
}

// The start-up path's target: the application context.
class ContextTarget : public LaunchTarget
{
public:
    explicit ContextTarget(ClientContext &context)
        : m_context(context)
    {}

    QString schemeParameter() const override
    {
        return m_context.getParameter(QStringLiteral("scheme"));
    }
    void refuseVersion() override { showRefusal(QStringLiteral("ovc_version_NoSupport")); }
    void setAppId(const QString &appId) override { m_context.appId = appId; }
    void setUsign(const QString &usign) override { m_context.setUsign(usign, true); }
    bool setUser(const QString &record) override
    {
        // A link of another role is refused as the start page's log-in is:
        // the user who is logged in stays.
        if (!appcontext::servesRole(roleOf(record))) {
            showRefusal(QStringLiteral("loginedUserRoleNotInstalled"));
            return false;
        }
        m_context.setCurrentUser(record);
        return m_context.currentUser;
    }
    bool setClass(const QString &record) override
    {
        m_context.setCurrentClass(record);
        // The class is entered straight from the link: its same-city mark
        // is taken here, as the start page's join takes it.
        if (m_context.currentClass)
            m_context.currentClass->markSameCity(
                    Json::getValueInt(QJsonDocument::fromJson(record.toUtf8())
                                              .object()
                                              .value(QLatin1String("supervisor_reason"))));
        return m_context.currentClass;
    }

private:
    ClientContext &m_context;
};

} // namespace

bool CommandLineParser::parse(const QStringList &arguments)
{
    ClientContext *context = ClientContext::clientContext;
    if (!context || context->getParameter(QStringLiteral("startMode")) != QLatin1String("web"))
        return false;
    qCDebug(lcLaunch) << "parseCommandLineFromWeb:web mode";
    if (arguments.size() > 1)
        return parseCommandLineDirectFromWeb(arguments);
    context->setParameter(QStringLiteral("startMode"), QStringLiteral("isolated"));
    qCDebug(lcLaunch) << "change mode to isolated";
    return true;
}

bool CommandLineParser::parseCommandLineDirectFromWeb(const QStringList &arguments)
{
    qCDebug(lcLaunch) << "arg num: " << arguments.size();
    if (arguments.size() < 2)
        return false;
    return parseInfoFromUrl(arguments.at(1));
}

bool CommandLineParser::parseInfoFromUrl(const QString &url)
{
    ClientContext *context = ClientContext::clientContext;
    if (!context) {
        qCDebug(lcLaunch).noquote() << "CommandLineFromWeb arg:" << withoutQuery(url);
        return false;
    }
    ContextTarget target(*context);
    return readLaunchUrl(url, target);
}

bool CommandLineParser::readLaunchUrl(const QString &url, LaunchTarget &target)
{
    qCDebug(lcLaunch).noquote() << "CommandLineFromWeb arg:" << withoutQuery(url);
    if (url.isEmpty())
        return false;

    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    const QString schemeConfig = target.schemeParameter();
    qCDebug(lcLaunch).noquote() << "--====== parseInfoFromUrl:url.scheme():" << scheme;
    qCDebug(lcLaunch).noquote() << "--====== parseInfoFromUrl:appname:" << g_AppName;
    qCDebug(lcLaunch).noquote() << "--====== parseInfoFromUrl:schemeConfig:" << schemeConfig;
    if (scheme != g_AppName.toLower() && scheme != QLatin1String(kVezuScheme)
        && scheme != schemeConfig) {
        qCDebug(lcLaunch) << "--parseCommandLineFromWeb ovcr fail";
        qCDebug(lcLaunch).noquote() << "--parseCommandLineFromWeb scheme:" << scheme;
        qCDebug(lcLaunch).noquote() << "--parseCommandLineFromWeb appname:" << g_AppName;
        return false;
    }
    if (!parsed.hasQuery())
        return true;

    const QUrlQuery query(parsed);
    const auto has = [&query](const char *key) {
        return query.hasQueryItem(QLatin1String(key));
    };
    const auto value = [&query](const char *key) {
        return query.queryItemValue(QLatin1String(key));
    };

    if (has("version") && value("version").toInt() >= 2) {
        target.refuseVersion();
        return false;
    }
    if (has("starttype") && value("starttype").toInt() == 1) {
        g_ChargingClassroomInfo = value("command");
        return true;
    }
    if (has("app")) {
        QString app = value("app");
        qCDebug(lcLaunch).noquote() << "--app:" << app;
        if (app.contains(QLatin1Char('%'))) {
            app = decodeUrl(app);
            qCDebug(lcLaunch).noquote() << "--app decode:" << app;
        }
        if (app != QLatin1String("''")) {
            qCDebug(lcLaunch).noquote() << "--app light inst:" << app;
            target.setAppId(withDoubleQuotes(app));
        }
    }
    if (has("usign")) {
        qCDebug(lcLaunch) << "--usign:";
        target.setUsign(withDoubleQuotes(value("usign")));
    }
    const QString encodeData = value("encodedata");
    qCDebug(lcLaunch).noquote() << "--encodedata:" << encodeData;
    const bool encoded = encodeData == QLatin1String("1");

    if (has("user")) {
        const QString user = decodeRecord(value("user"), encoded);
        qCDebug(lcLaunch) << "--user:";
        if (!target.setUser(user)) {
            qCCritical(lcLaunch) << "ParseCommandLineFromWeb: user info parse error";
            return false;
        }
    }
    if (has("class")) {
        const QString classRecord = decodeRecord(value("class"), encoded);
        qCDebug(lcLaunch).noquote() << "--class:" << maskCredentialValues(classRecord);
        if (!target.setClass(classRecord)) {
            qCCritical(lcLaunch) << "ParseCommandLineFromWeb: class info parse error";
            return false;
        }
    }
    return true;
}

void CommandLineParser::hideLaunchQuery(int argc, char **argv)
{
    if (argc < 2 || !argv[1])
        return;
    char *query = std::strchr(argv[1], '?');
    if (query)
        std::memset(query, 0, std::strlen(query));
}
