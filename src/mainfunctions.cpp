#include "mainfunctions.h"

#include "clientcontext.h"
#include "maintest.h"
#include "singleapplication.h"
#include "utils/clientlog/logbridge.h"
#include "utils/credentialmask.h"
#include "utils/detachedprocess.h"
#include "utils/log4z/log4z.h"
#include "utils/standardpath/standardpath.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"
#include "view/common/uisettings.h"

#include <exception_handler.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcMain, "classdesk.main")

QString applicationFilePath;

namespace {

const QString kEnglishFont = QStringLiteral(":/fonts/english/Helvetica Neue.ttf");
const QString kEnglishFontsAlso[] = {QStringLiteral(":/fonts/english/Helvetica Condensed Bold.ttf"),
                                     QStringLiteral(":/fonts/english/HelveticaNeue-Light.otf")};

// Set once the client log runs; before that every line also goes to standard
// error.
std::atomic<bool> s_clientLogStarted{false};

QString appDataDir()
{
    QString path;
    StandardPath::getAppDataDir(path);
    return path;
}

void logToLog4z(const char *text, int line)
{
    using namespace zsummer::log4z;
    ILog4zManager *manager = ILog4zManager::getInstance();
    if (manager->prePushLog(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_INFO))
        logText(manager, LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_INFO, __FILE__, line, text);
}

} // namespace

void qDebugMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &given)
{
    const QString message = maskForeignLogMessage(context.category, given);
    const bool logged = LogBridge::deliver(type, context, message);
    // The log is encrypted and read only after an upload: whoever started the
    // program also sees, in the terminal or the session's journal, why it
    // stops, and whatever came before the log ran (Qt's own fatal messages
    // among them). The shut-down's lines after the log stopped stay quiet.
    if (type == QtCriticalMsg || type == QtFatalMsg || (!logged && !s_clientLogStarted))
        writeToStandardError(type, context, message);
}

void writeToStandardError(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = qFormatLogMessage(type, context, message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void initLog()
{
    LogBridge::createInstance();
    LogBridge::instance()->init();
    s_clientLogStarted = true;
}

void iniLog4z()
{
    using namespace zsummer::log4z;
    const QByteArray path = (appDataDir() + QLatin1String("/sdklog/")).toLocal8Bit();
    ILog4zManager *manager = ILog4zManager::getInstance();
    manager->setLoggerPath(LOG4Z_MAIN_LOGGER_ID, path.constData());
    // The engine's lines go to their file only: echoed on the terminal they
    // bury the few lines a user has to read (why a start failed).
    manager->setLoggerDisplay(LOG4Z_MAIN_LOGGER_ID, false);
    manager->start();
    logToLog4z("log4z start", __LINE__);
}

void unInitLog4z()
{
    logToLog4z("log4z stop", __LINE__);
    zsummer::log4z::ILog4zManager::getInstance()->stop();
}

bool judgeProcessRunning(QApplication *app, int &argc, char **argv)
{
    Q_UNUSED(app)
    SingleApplication *guard = SingleApplication::instance();
    guard->initArgs(argc, argv);
    return guard->isRunning();
}

bool needStartNetworkProxy(int argc, char **argv, const QString &text)
{
    if (text.isEmpty())
        return false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (!argument.endsWith(text, Qt::CaseSensitive))
            continue;
        if (!QUrl(argument, QUrl::TolerantMode).scheme().isEmpty()) {
            qCWarning(lcMain) << "debugging proxy switch ignored in a launch URL";
            continue;
        }
        qCWarning(lcMain).noquote() << "debugging proxy switch on:" << argument;
        return true;
    }
    return false;
}

void setupFiddlerProxy()
{
    QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 8888));
}

void setExceptionUnhandler()
{
    const QString dumpPath = appDataDir() + QLatin1String("/Vek_dmp");
    QDir().mkpath(dumpPath);
    qCDebug(lcMain).noquote() << "dumppath:" << dumpPath;
    // Lives until the process ends.
    static const auto *handler = new google_breakpad::ExceptionHandler(
            dumpPath.toUtf8().toStdString(), nullptr, &minidumpCB, nullptr, true, nullptr);
    Q_UNUSED(handler)
}

bool minidumpCB(const char *dumpPath, const char *minidumpId, void *context, bool succeeded)
{
    Q_UNUSED(minidumpId)
    Q_UNUSED(context)
    if (succeeded)
        qCDebug(lcMain).noquote() << "dump_path:" << QString::fromUtf8(dumpPath);
    // The lines that explain the crash are still in the log's buffer.
    LogBridge::flushForCrash();
    return succeeded;
}

bool loadUISettings(QApplication *app)
{
    Q_UNUSED(app)
    UISettings *settings = UISettings::instance();
    settings->loadBackgroundSettings(QStringLiteral(":/json/scripts/background.json"));
    settings->loadDimensionSettings(QStringLiteral(":/json/scripts/dimen.json"));
    const QString language = ClientContext::clientContext->getLanguage();
    settings->setLanguage(language);
    settings->loadStrings(QStringLiteral(":/json/scripts/string-ch.json"), QStringLiteral("ch"));
    settings->loadStrings(QStringLiteral(":/json/scripts/mutable-string-ch.json"),
                          QStringLiteral("ch"));
    settings->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
    settings->loadStrings(QStringLiteral(":/json/scripts/mutable-string-en.json"),
                          QStringLiteral("en"));
    setApplicationFont(language == QLatin1String("en"));
    return true;
}

void setApplicationFont(bool english)
{
    if (!english) {
        QApplication::setFont(QFont(QString::fromLocal8Bit("微软雅黑")));
        return;
    }
    const int id = QFontDatabase::addApplicationFont(kEnglishFont);
    if (id < 0) {
        qCDebug(lcMain) << "English font init failed";
    } else {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            QApplication::setFont(QFont(families.first()));
    }
    for (const QString &font : kEnglishFontsAlso)
        QFontDatabase::addApplicationFont(font);
}

QString applicationStyleSheet()
{
    return loadStyleSheet(QStringLiteral(":/qss/scripts/main.qss")) + QLatin1Char(' ')
           + loadStyleSheet(QStringLiteral(":/qss/scripts/new_ui.qss"));
}

void recordClientVersionToLog()
{
    ClientContext *context = ClientContext::clientContext;
    qCDebug(lcMain).noquote() << "client version:" + context->clientVersion;
    const QString debugLog = context->getParameter(QStringLiteral("debuglog"));
    if (caculateIsTestEvniornment()) {
        gShowDetailLog = true;
    } else {
        gShowDetailLog = false;
        qCDebug(lcMain) << "standard product";
    }
    if (debugLog == QLatin1String("1"))
        gDebugLevelLog = true;
    maintest();
}

void outputSystemInfo()
{
    SystemInfoManager *info = SystemInfoManager::instance();
    if (!info)
        return;
    qCDebug(lcMain).noquote() << "guid:" + info->getGuid();
    qCDebug(lcMain).noquote() << "cpu type:" + info->getCPUType();
    qCDebug(lcMain).noquote() << "os type:" + info->getOsType();
    qCDebug(lcMain).noquote() << "os version:" + info->getOsVersion();
    int total = 0;
    int available = 0;
    info->getMemerySize(total, available);
    qCDebug(lcMain).noquote() << "memory size total:" + QString::number(total)
                                         + ",available:" + QString::number(available);
}

void restartApplication()
{
    // The path is the program itself, never split at blanks.
    DetachedProcess::start(applicationFilePath, QStringList());
}
