#include "utility.h"

#include "clientcontextaccess.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "utils/standardpath/standardpath.h"
#include "utils/viewutility/viewutility.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include <cctype>
#include <limits>

Q_LOGGING_CATEGORY(lcUtility, "classdesk.utility")

QString computeMD5(const QString &text)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString encodeQStringToBase64(const QString &text)
{
    if (text.isNull())
        return QString();
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString decodeFromBase64(const QString &text)
{
    if (text.isEmpty())
        return text;
    return fromUtf8Str(QByteArray::fromBase64(text.toUtf8()).constData());
}

QString encodeUrl(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString quotedHeaderParameter(QString value)
{
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    value.remove(controls);
    value.replace(QLatin1Char('"'), QLatin1String("%22"));
    value.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return value;
}

// Not QByteArray::fromPercentEncoding: it turns a broken sequence such as "%zz"
// into a stray byte, where a broken sequence must stay as it stands.
QString decodeUrl(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        const bool escape = bytes.at(i) == '%' && i + 2 < bytes.size()
                            && isxdigit(uchar(bytes.at(i + 1))) && isxdigit(uchar(bytes.at(i + 2)));
        if (escape) {
            decoded.append(char(QByteArray::fromHex(bytes.mid(i + 1, 2)).at(0)));
            i += 2;
        } else {
            decoded.append(bytes.at(i));
        }
    }
    return QString::fromUtf8(decoded);
}

QString fromUtf8Str(const char *bytes)
{
    return bytes ? QString::fromUtf8(bytes) : QString();
}

QString fromUtf8Str(const char *bytes, int length)
{
    return bytes ? QString::fromUtf8(bytes, length) : QString();
}

// Not JSON escaping: a line feed stays a line feed after its backslash.
QString addSlash(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == '\r' || c == '\n' || c == '\'' || c == '"' || c == '\\')
            result.append('\\');
        result.append(c);
    }
    return result;
}

QString jsStringContent(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
        case '\'':
        case '"':
            result.append(QLatin1Char('\\')).append(c);
            break;
        case '\n':
            result.append(QLatin1String("\\n"));
            break;
        case '\r':
            result.append(QLatin1String("\\r"));
            break;
        default:
            // Other control characters, the two line separators scripts
            // also end lines at, and "<" (no "</script>" when the script is
            // written into a document).
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029
                || c == QLatin1Char('<'))
                result.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                result.append(c);
        }
    }
    return result;
}

QString replaceSpecialCharForJson(const QString &text)
{
    return ns_json::escapedText(text);
}

bool isAllDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void removeSpecialCharForChat(QString &text)
{
    text.replace('\n', QLatin1String("     "));
    text.replace('\\', QLatin1String("\\\\"));
    text.remove('\t');
}

// Not QString::toHtmlEscaped: it also turns '"' into "&quot;".
void translateHtmltagForEdit(QString &text)
{
    text.replace('&', QLatin1String("&amp;"));
    text.replace('<', QLatin1String("&lt;"));
    text.replace('>', QLatin1String("&gt;"));
}

QString formatMsgWithCommad(const QString &api, const QString &command, const QString &version)
{
    return QStringLiteral("{\"api\":\"%1\", \"command\": %2, \"version\": \"%3\"}")
            .arg(api, command, version);
}

void getApiCallbackError(const QString &json, int &code, QString &message, QString &command)
{
    Json reader(json);
    code = reader.getInt(QStringLiteral("errorcode"), 0);
    message = reader.getString(QStringLiteral("errormsg"));
    command = reader.getString(QStringLiteral("errorcmd"));
}

bool checkIfHaveRepeatUrlParam(const QString &query)
{
    if (!query.contains(QLatin1Char('=')))
        return false;
    // Names as written between an "&" and the next "=": an encoded name is
    // another name.
    static const QRegularExpression named(QStringLiteral("&\\S+?="));
    QSet<QString> seen;
    for (auto match = named.globalMatch(QLatin1Char('&') + query); match.hasNext();) {
        const QString name = match.next().captured().chopped(1).mid(1);
        if (seen.contains(name)) {
            qCDebug(lcUtility) << "error:repeat url param:" << name << ","
                               << maskCredentialQueryValues(query);
            return true;
        }
        seen.insert(name);
    }
    return false;
}

QString addSlashAtUrlEnd(const QString &text)
{
    if (text.isEmpty() || text.endsWith('/') || text.endsWith('\\'))
        return text;
    return text + QLatin1Char('/');
}

QString removeLastSlash(const QString &text)
{
    if (text.endsWith('/') || text.endsWith('\\'))
        return text.left(text.size() - 1);
    return text;
}

void translateUrlToCurrentLanguage(QString *url)
{
    // Without a context there is no language to follow.
    if (!url || !appcontext::exists())
        return;
    const bool chinese = appcontext::interfaceInChinese();
    const QString marker = chinese ? QStringLiteral("/zh/") : QStringLiteral("/en/");
    const QString other = chinese ? QStringLiteral("/en/") : QStringLiteral("/zh/");
    if (url->contains(marker))
        return;
    url->replace(other, marker);
}

QString getIntStr(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        qCDebug(lcUtility) << "getIntStr error:" << value;
        return QStringLiteral("0");
    }
    return QString::number(ns_json::truncateToInt(number));
}

QString formatDoubleToString(double value, int precision)
{
    return QString::number(value, 'g', precision);
}

QString getMillisecondsStr()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString getCurrentTimeStr()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

int getTimeSpan(const QDateTime &first, const QDateTime &second)
{
    const qint64 span = first.msecsTo(second);
    return int(
            qBound<qint64>(std::numeric_limits<int>::min(), span, std::numeric_limits<int>::max()));
}

QString changeShortMonthNameToNumber(const QString &name)
{
    static const QStringList months
            = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int index = months.indexOf(name);
    return index < 0 ? QString() : QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QDateTime getDateTimeFromStr(const QString &text)
{
    return QDateTime::fromString(text, Qt::RFC2822Date).toLocalTime();
}

QString generateRequestTag()
{
    static int counter = 0;
    return QDateTime::currentDateTime().toString(QStringLiteral("hhmmsszzz")) + '_'
           + QString::number(++counter);
}

void syncWait(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // A nested loop sleeps in the event dispatcher between events instead of
    // spinning; a precise timer never ends the wait early.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- Folders ----

QString getAppDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString getAppCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

// ---- Files and folders ----

namespace {

std::atomic<bool> g_diskSpaceEnough{true};

const qint64 kDefaultDiskFreeSpaceWarningLimitMiB = 2048;

// Visible entries only: hidden ones are left alone by every folder operation.
QFileInfoList visibleEntries(const QString &path)
{
    return QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Removes the visible contents of a folder; a link is removed itself, never
// followed into what it points at.
void removeContents(const QString &path)
{
    QDir dir(path);
    for (const QFileInfo &entry : visibleEntries(path)) {
        if (entry.isDir() && !entry.isSymLink())
            deleteDir(entry.absoluteFilePath());
        else
            dir.remove(entry.fileName());
    }
}

QString utilityReadUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return fromUtf8Str(file.readAll().constData());
}

bool utilityEndsWithAny(const QString &name, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString readFile(const QString &path)
{
    return QFile::exists(path) ? utilityReadUtf8File(path) : QString();
}

QString loadStyleSheet(const QString &path)
{
    return utilityReadUtf8File(path);
}

bool releaseTextResourceFile(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream reader(&source);
    reader.setCodec("UTF-8");
    const QString text = reader.readAll();

    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream writer(&target);
    writer.setCodec("UTF-8");
    writer << text;
    writer.flush();
    // A full disk must not pass for a written file.
    return writer.status() == QTextStream::Ok && target.flush();
}

bool copyFile(const QString &from, const QString &to, bool overwrite)
{
    if (!QFile::exists(from))
        return false;
    if (overwrite)
        QFile::remove(to);
    return QFile::copy(from, to);
}

bool copyFileToPath(const QString &from, QString to, bool overwrite)
{
    to.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (from == to)
        return true;
    return copyFile(from, to, overwrite);
}

bool copyDirectoryFiles(const QString &from, const QString &to, bool overwrite)
{
    QDir target(to);
    if (!target.exists() && !target.mkpath(target.absolutePath()))
        return false;
    for (const QFileInfo &entry : visibleEntries(from)) {
        const QString targetPath = target.filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyDirectoryFiles(entry.filePath(), targetPath, overwrite))
                return false;
            continue;
        }
        if (overwrite && target.exists(entry.fileName()))
            target.remove(entry.fileName());
        if (!QFile::copy(entry.filePath(), targetPath))
            return false;
    }
    return true;
}

bool CheckAndMakeDir(const QString &path)
{
    return QDir(path).exists() || QDir().mkdir(path);
}

bool isFileExist(const QString &path)
{
    return QFileInfo::exists(path);
}

QStringList listSubDir(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return QStringList();
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

bool isDirEmpty(const QString &path, bool subDirsCountAsEmpty)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return true;
    for (const QFileInfo &entry : visibleEntries(path)) {
        if (!entry.isDir() || !subDirsCountAsEmpty)
            return false;
    }
    return true;
}

bool deleteFile(const QString &path)
{
    return !path.isEmpty() && QFile::remove(path);
}

void removeFileInDir(const QString &path)
{
    for (const QFileInfo &entry : visibleEntries(path)) {
        if (entry.isDir() && !entry.isSymLink())
            removeFileInDir(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

bool deleteDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;
    removeContents(path);
    return dir.rmdir(dir.absolutePath());
}

bool removeDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!QDir(path).exists())
        return true;
    removeContents(path);
    return QDir().rmpath(QDir(path).absolutePath());
}

DocType::Type getFileType(const QString &pathOrUrl)
{
    const QString urlName = QUrl(pathOrUrl, QUrl::TolerantMode).fileName(QUrl::FullyDecoded);
    const QString fileName = pathOrUrl.mid(pathOrUrl.lastIndexOf(QLatin1Char('/')) + 1);
    if (urlName.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
        return DocType::Video;
    if (urlName.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return DocType::Audio;

    if (pathOrUrl.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        const QString imageHost = appcontext::parameter(QStringLiteral("imageHostName"));
        if (!imageHost.isEmpty() && pathOrUrl.contains(imageHost))
            return DocType::DocQS;
        return utilityEndsWithAny(fileName, {".png", ".jpg", ".jpeg"}) ? DocType::WebImage
                                                                       : DocType::WebPPT;
    }
    if (utilityEndsWithAny(fileName, {".jpg", ".png"}))
        return DocType::Image;
    if (utilityEndsWithAny(fileName, {".ppt", ".pptx"}))
        return DocType::PPT;
    if (utilityEndsWithAny(fileName, {".blank"}))
        return DocType::WhiteBoard;
    return DocType::None;
}

quint64 getDiskFreeSpace(const QString &path)
{
    const QStorageInfo storage(path);
    const qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
    return available < 0 ? 0 : quint64(available) / (1024 * 1024);
}

qint64 getDiskFreeSpaceWarningLimit()
{
    bool ok = false;
    const qint64 limit = appcontext::parameter(QStringLiteral("diskFreeSpaceWarningLimit"))
                                 .toLongLong(&ok, 10);
    return ok && limit != 0 ? limit : kDefaultDiskFreeSpaceWarningLimitMiB;
}

bool checkAppDataDirDiskSpaceEnough()
{
    setDiskSpaceEnough(true);
    QString path;
    StandardPath::getAppDataDir(path);
    if (path.isEmpty())
        return true;
    const quint64 freeMiB = getDiskFreeSpace(path);
    qCDebug(lcUtility) << "disk space free(appdata dirpath):" << freeMiB;
    if (qint64(freeMiB) < getDiskFreeSpaceWarningLimit()) {
        setDiskSpaceEnough(false);
        return false;
    }
    return true;
}

void setDiskSpaceEnough(bool enough)
{
    g_diskSpaceEnough = enough;
}

bool isDiskSpaceEnough()
{
    return g_diskSpaceEnough;
}

QString getAppExeName()
{
    return QFileInfo(QCoreApplication::applicationFilePath())
            .fileName()
            .remove(QLatin1String(".exe"), Qt::CaseSensitive);
}

// ---- Process flags and environment ----

std::atomic<bool> gShowDetailLog{false};
std::atomic<bool> gDebugLevelLog{false};
std::atomic<bool> gExit{false};
std::atomic<bool> g_is_lightweight{false};
std::atomic<bool> g_is_directstartfromweb{false};
QString g_AppName;

bool caculateIsTestEvniornment()
{
    return appcontext::parameter(getFileLevelStr()) == QLatin1String("1")
           && appcontext::parameter(getEnvStr()) == QLatin1String("test");
}

bool isTestEvniornment()
{
    return gShowDetailLog;
}

bool isDetailLog()
{
    return gShowDetailLog;
}

bool isConfigTestEvniornment()
{
    return appcontext::parameter(getEnvStr()) == QLatin1String("test");
}

QString getEnvStr()
{
    return QStringLiteral("evniornment");
}

QString getFileLevelStr()
{
    return QStringLiteral("fileLevel");
}

bool debugLevelLog()
{
    return gDebugLevelLog;
}

void testEnvDlgAssert(const QString &text)
{
    if (gShowDetailLog)
        popTipDialog(QLatin1String("Abandon function:") + text, true, nullptr);
}

bool isExitingApp()
{
    return gExit;
}

bool isLightWeightMode()
{
    return g_is_lightweight;
}

void setDirectStartFromWeb(bool fromWeb)
{
    g_is_directstartfromweb = fromWeb;
}

bool isDirectStartFromWeb()
{
    return g_is_directstartfromweb;
}

bool isMeTeacher()
{
    return appcontext::currentUserIsTeacher();
}

bool isMeStudent()
{
    return appcontext::currentUserIsStudent();
}

bool isExperienceLesson()
{
    return appcontext::inExperienceLesson();
}

bool isWebDebugEnabled()
{
    return appcontext::parameter("enableWebDebug") == QLatin1String("true");
}

QString getMyVersion()
{
    return machelper::GetMyClinetVersin();
}

// ---- Screen and text metrics ----

namespace {

const QSize kReferenceScreen(1366, 768);

QSize &primaryScreenSizeOverride()
{
    static QSize size;
    return size;
}

QSize primaryScreenSize()
{
    if (!primaryScreenSizeOverride().isEmpty())
        return primaryScreenSizeOverride();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

bool hasAspectRatio(const QSize &screen, double ratio)
{
    if (screen.height() <= 0)
        return false;
    return qAbs(double(screen.width()) / screen.height() - ratio) <= 0.000001;
}

} // namespace

void setPrimaryScreenSizeOverride(const QSize &size)
{
    primaryScreenSizeOverride() = size;
}

int getPrimaryScreenWidth()
{
    return primaryScreenSize().width();
}

int getPrimaryScreenHeight()
{
    return primaryScreenSize().height();
}

bool isScreen16X9()
{
    return isScreen16X9(primaryScreenSize());
}

bool isScreen4X3()
{
    return isScreen4X3(primaryScreenSize());
}

double getScreenScale()
{
    return getScreenScale(primaryScreenSize());
}

bool isScreen16X9(const QSize &screen)
{
    return hasAspectRatio(screen, 16.0 / 9.0);
}

bool isScreen4X3(const QSize &screen)
{
    return hasAspectRatio(screen, 4.0 / 3.0);
}

double getScreenScale(const QSize &screen)
{
    return qMin(double(screen.width()) / kReferenceScreen.width(),
                double(screen.height()) / kReferenceScreen.height());
}

double getDevicePixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

int getDevicePixelRatio(QWidget *widget)
{
    if (!widget)
        return 1;
    const QRect geometry = widget->geometry();
    const QPoint centre((geometry.left() + geometry.right()) / 2,
                        (geometry.top() + geometry.bottom()) / 2);
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->geometry().contains(centre))
            return int(screen->devicePixelRatio());
    }
    return 1;
}

int getStringWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void testInMainThread() {}

void startCaculateTime() {}

int endCaculateTime()
{
    return 0;
}

LoopMovie::LoopMovie(QWidget *parent)
    : QMovie(parent)
{
    connect(this, &QMovie::finished, this, &LoopMovie::palyend);
}

void LoopMovie::palyend()
{
    // A movie that cannot be read ends as soon as it starts: restarting it
    // would recurse until the stack runs out.
    if (isValid())
        start();
}
