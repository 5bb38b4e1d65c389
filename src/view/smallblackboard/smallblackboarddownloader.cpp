#include "smallblackboarddownloader.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "smallblackboardfiledownloader.h"
#include "smallblackboardmanager.h"
#include "utils/archive/safezipextractor.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcOfflineDownload, "classdesk.smallblackboard.download")

namespace {

constexpr int kCoursewareType = 6;
constexpr int kMaxAttempts = 3;
constexpr int kStallTimeoutMs = 30000;
constexpr int kSpeedIntervalMs = 500;
constexpr int kSpeedWindowMs = 1000;
// A file at the writing path touched this recently may still be written to.
constexpr qint64 kRecentWriteMs = 30000;
constexpr qint64 kCoursewareKeepMs = qint64(30) * 24 * 60 * 60 * 1000;

const QString kRecordFileName = QStringLiteral("/smallblackboard.json");
const QString kCoursewarePathKey = QStringLiteral("CoursewarePath");
const QString kListTag = QStringLiteral("commweb");
const QStringList kBundleKeys
        = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};

double s_timeScale = 1.0;

bool isBundleType(int type)
{
    return type >= 2 && type <= 5;
}

// The URL's file name, without a query or fragment.
QString urlFileName(const QString &url)
{
    return QUrl(url, QUrl::TolerantMode).fileName();
}

// The name of a courseware's folder under "static": its package's file name
// up to the first ".".
QString coursewareKey(const QString &url)
{
    return urlFileName(url).section(QLatin1Char('.'), 0, 0);
}

// A key names one folder right under "static", never "static" itself or a
// place outside it. Keys the client makes hold no "." at all.
bool isFolderKey(const QString &key)
{
    return !key.isEmpty() && !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\'))
           && key != QLatin1String(".") && key != QLatin1String("..");
}

qint64 wholeNumber(const QString &text)
{
    return ns_json::truncateToInt64(text.toDouble());
}

// A number of the list answer, truncated, as the record keeps it.
QString wholeNumberText(const QJsonValue &value)
{
    return QString::number(ns_json::truncateToInt64(value.toDouble()));
}

QJsonObject recordEntry(const SmallBlackBoardDownloadItem &item)
{
    return QJsonObject{{QStringLiteral("version"), item.version},
                       {QStringLiteral("url"), item.url},
                       {QStringLiteral("size"), item.size},
                       {QStringLiteral("updatetime"), item.updatetime},
                       {QStringLiteral("name"), item.name}};
}

// Removes a courseware's folder, and only that: a link in its place goes
// alone, without what it points at.
void removeCoursewareFolder(const QString &path)
{
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

} // namespace

SmallBlackBoardDownloader::SmallBlackBoardDownloader()
    : SafeSingleton(true)
    , m_listCallback(new APICallBack(this))
    , m_speedTimer(this)
    , m_stallTimer(this)
{
    connect(m_listCallback.data(),
            &APICallBack::signal_getFinished,
            this,
            &SmallBlackBoardDownloader::slot_getFinished);
    m_speedTimer.setSingleShot(true);
    m_stallTimer.setSingleShot(true);
    connect(&m_speedTimer, &QTimer::timeout, this, &SmallBlackBoardDownloader::slot_timeout);
    connect(&m_stallTimer, &QTimer::timeout, this, &SmallBlackBoardDownloader::slot_timeroutStop);
}

SmallBlackBoardDownloader::~SmallBlackBoardDownloader()
{
    clearDownLoadState();
    destroyDownloader();
}

void SmallBlackBoardDownloader::setTimeScale(double scale)
{
    s_timeScale = scale;
}

void SmallBlackBoardDownloader::setClock(std::function<qint64()> nowMs)
{
    m_clock = std::move(nowMs);
}

qint64 SmallBlackBoardDownloader::nowMs() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

int SmallBlackBoardDownloader::scaledMs(int milliseconds)
{
    return qMax(1, int(milliseconds * s_timeScale));
}

void SmallBlackBoardDownloader::setPath(QString folder)
{
    m_record = QJsonObject();
    m_recordFilePath = folder + kRecordFileName;
    m_contentFolder = folder;
    qCInfo(lcOfflineDownload) << "setPath"
                              << "json: " << m_recordFilePath;
    QDir().mkpath(folder);

    QFile file(m_recordFilePath);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        qCInfo(lcOfflineDownload).noquote() << QString::fromUtf8(text);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            m_record = document.object();
        else
            qCWarning(lcOfflineDownload) << "setPath: the record is no JSON object, starts empty";
    }

    const QString contentFolder = m_record.value(kCoursewarePathKey).toString();
    if (!contentFolder.isEmpty()) {
        m_contentFolder = contentFolder;
        return;
    }
    m_record.insert(kCoursewarePathKey, folder);
    saveData();
}

QString SmallBlackBoardDownloader::getPath() const
{
    return m_contentFolder;
}

void SmallBlackBoardDownloader::saveData()
{
    if (m_recordFilePath.isEmpty())
        return;
    qCInfo(lcOfflineDownload) << "save data1 " << m_recordFilePath;
    // Written aside and put in place whole: a record cut short by a crash
    // would be read as empty, and everything fetched again.
    QSaveFile file(m_recordFilePath);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(m_record).toJson(QJsonDocument::Indented)) < 0
        || !file.commit())
        qCWarning(lcOfflineDownload) << "saveData: cannot write" << m_recordFilePath;
}

void SmallBlackBoardDownloader::setCommonData(const QString &host,
                                              const QString &path,
                                              const QString &token)
{
    m_host = host;
    m_listPath = path;
    m_token = token;
}

void SmallBlackBoardDownloader::start()
{
    if (m_running) {
        qCInfo(lcOfflineDownload) << "start"
                                  << "is running";
        return;
    }
    m_pending.clear();
    m_running = true;
    m_listing = true;
    qCInfo(lcOfflineDownload) << "SmallBlackBoardDownloader::start";
    getCommWeb();
}

void SmallBlackBoardDownloader::getCommWeb()
{
    const ClientContext *context = ClientContext::clientContext;
    BusinessService *service = context ? context->businessService : nullptr;
    if (!service) {
        qCWarning(lcOfflineDownload) << "getCommWeb: no business service";
        slot_getFinished(kListTag, QString());
        return;
    }
    service->asyncSaaSGetWidthHost(m_listCallback, kListTag, m_host + m_listPath, m_token);
}

void SmallBlackBoardDownloader::slot_getFinished(const QString &tag, const QString &body)
{
    qCInfo(lcOfflineDownload) << "slot_getFinished"
                              << "slot_getFinished" << tag << body;
    if (!m_listing) {
        // Stopped while the list was on its way: nothing more is fetched.
        qCInfo(lcOfflineDownload) << "slot_getFinished"
                                  << "stopped, list dropped";
        return;
    }
    m_listing = false;
    // Courseware the page queued meanwhile keeps its place; the bundle's
    // parts come from this answer alone.
    m_pending.erase(std::remove_if(m_pending.begin(),
                                   m_pending.end(),
                                   [](const SmallBlackBoardDownloadItem &item) {
                                       return item.type != kCoursewareType;
                                   }),
                    m_pending.end());
    m_currentIndex = indexOfUrl(m_currentUrl);

    if (!QDir(staticFolder() + QStringLiteral("common_web")).exists()) {
        qCInfo(lcOfflineDownload) << "slot_getFinished"
                                  << "clear common_web json";
        for (const QString &key : kBundleKeys)
            m_record.remove(key);
    }

    const std::optional<QList<SmallBlackBoardDownloadItem>> parts
            = newerListedParts(body, m_record);
    if (!parts) {
        qCInfo(lcOfflineDownload) << "slot_getFinished"
                                  << "error data=" << body;
        Q_EMIT signal_getFileListFail();
        endListing();
        return;
    }
    m_pending += *parts;
    if (parts->isEmpty()) {
        Q_EMIT signal_isNewest();
        endListing();
        return;
    }
    if (!smallblackBoardManager::instance()->checkDiskSpace()) {
        clearDownLoadState();
        endListing();
        return;
    }
    Q_EMIT signal_downLoadBegin();
    beginDownLoadFile();
}

std::optional<QList<SmallBlackBoardDownloadItem>>
SmallBlackBoardDownloader::newerListedParts(const QString &body, const QJsonObject &record)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    const QJsonValue list = document.object().value(QStringLiteral("data"));
    if (error.error != QJsonParseError::NoError || document.isEmpty() || !list.isArray())
        return std::nullopt;
    QList<SmallBlackBoardDownloadItem> newer;
    const QJsonArray parts = list.toArray();
    for (const QJsonValue &value : parts) {
        const QJsonObject part = value.toObject();
        const QJsonValue typeValue = part.value(QStringLiteral("type"));
        if (!typeValue.isDouble())
            continue;
        const int type = typeValue.toInt();
        if (type == 1)
            continue;
        if (!isBundleType(type)) {
            qCInfo(lcOfflineDownload) << "slot_getFinished"
                                      << "un defin type" << type;
            continue;
        }
        const QString version = Json::getValueString(part.value(QStringLiteral("version")));
        const QJsonObject local = record.value(QString::number(type)).toObject();
        if (local.contains(QStringLiteral("version"))
            && version.toLongLong()
                       <= Json::getValueString(local.value(QStringLiteral("version"))).toLongLong())
            continue;
        const QString url = part.value(QStringLiteral("url")).toString();
        qCInfo(lcOfflineDownload) << "slot_getFinished"
                                  << "need download " << type << url;
        newer.append({type,
                      QString(),
                      QString(),
                      version,
                      url,
                      wholeNumberText(part.value(QStringLiteral("modifyTime"))),
                      wholeNumberText(part.value(QStringLiteral("zipSize")))});
    }
    return newer;
}

// The list is dealt with: the downloader runs on only for courseware
// already being fetched.
void SmallBlackBoardDownloader::endListing()
{
    m_running = m_currentIndex >= 0;
}

void SmallBlackBoardDownloader::slot_getFinishedFail(const QString &tag, const QString &error)
{
    qCInfo(lcOfflineDownload) << "slot_getFinishedFail" << tag << error;
}

void SmallBlackBoardDownloader::addDownCourseware(const QString &name,
                                                  const QString &url,
                                                  const QString &version,
                                                  const QString &updatetime,
                                                  const QString &size)
{
    if (indexOfUrl(url) >= 0) {
        qCInfo(lcOfflineDownload) << "addDownCourseware"
                                  << "warning -- url repeat" << url;
        return;
    }
    const QString key = coursewareKey(url);
    if (!isFolderKey(key)) {
        // Its folder would be "static" itself, which a later clean-up
        // would delete whole.
        qCWarning(lcOfflineDownload) << "addDownCourseware"
                                     << "no package name in" << url;
        Q_EMIT signal_fileDownLoadFail(name, 0, QString());
        return;
    }
    m_pending.append({kCoursewareType, name, key, version, url, updatetime, size});
    beginDownLoadFile();
}

void SmallBlackBoardDownloader::beginDownLoadFile()
{
    for (int i = 0; i < m_pending.size(); ++i) {
        const SmallBlackBoardDownloadItem &item = m_pending.at(i);
        if (item.done || item.failures >= kMaxAttempts)
            continue;
        // The file being fetched goes on; what was queued meanwhile waits.
        if (m_fileDownloader && i == m_currentIndex)
            return;
        m_currentUrl = item.url;
        m_currentIndex = i;
        Q_EMIT signal_fileDownLoadBegin(getStepName(i));
        downloadFile(item.url, item.size);
        return;
    }

    m_currentUrl.clear();
    m_currentIndex = -1;
    m_running = m_listing;
    const auto failed = std::find_if(
            m_pending.cbegin(), m_pending.cend(), [](const SmallBlackBoardDownloadItem &item) {
                return !item.done && item.failures >= kMaxAttempts;
            });
    if (failed != m_pending.cend()) {
        const QString name = getStepName(int(failed - m_pending.cbegin()));
        m_pending.clear();
        Q_EMIT signal_fileDownLoadFail(name, 0, QString());
        return;
    }
    m_pending.clear();
    Q_EMIT signal_downLoaded();
}

QString SmallBlackBoardDownloader::getStepName(int index) const
{
    if (index < 0) {
        qCInfo(lcOfflineDownload) << "getStepName"
                                  << "outrange wait min, waitlist size=" << m_pending.size();
        return QStringLiteral("error");
    }
    if (index >= m_pending.size()) {
        qCInfo(lcOfflineDownload) << "getStepName"
                                  << "outrange wait max, waitlist size=" << m_pending.size();
        return QStringLiteral("error");
    }
    const SmallBlackBoardDownloadItem &item = m_pending.at(index);
    if (isBundleType(item.type))
        return QStringLiteral("package") + QString::number(item.type);
    if (item.type == kCoursewareType)
        return item.name;
    return QStringLiteral("error");
}

void SmallBlackBoardDownloader::downloadFile(const QString &strUrl, const QString &strSzie)
{
    const QString md5 = computeMD5(strUrl);
    const QString suffix = QFileInfo(urlFileName(strUrl)).suffix();
    const QString writingPath = QStringLiteral("%1/%2.%3").arg(m_contentFolder, md5, suffix);
    const QString completePath = QStringLiteral("%1/s_%2.%3").arg(m_contentFolder, md5, suffix);
    QDir().mkpath(m_contentFolder);

    m_running = true;
    clearDownLoadState();
    m_stallTimer.start(scaledMs(kStallTimeoutMs));
    qCInfo(lcOfflineDownload).noquote()
            << QStringLiteral("SmallBlackBoardDownloader::downloadFile: URL = %1, LocalFilePath = "
                              "%2, SuccessLocalFilePath = %3")
                       .arg(strUrl, writingPath, completePath);

    destroyDownloader();
    m_fileDownloader = std::make_unique<SmallBlackBoardFileDownloader>(strUrl, writingPath, this);
    connectDownloader();

    if (QFile::exists(completePath)) {
        if (hasExpectedSize(completePath, strSzie)) {
            qCInfo(lcOfflineDownload)
                    << "SmallBlackBoardDownloader::downloadFile: already downloaded";
            Q_EMIT m_fileDownloader->signal_downloaded(strUrl, writingPath);
            return;
        }
        QFile::remove(completePath);
    }
    const QFileInfo writing(writingPath);
    if (writing.exists()) {
        // Left by a run that ended between fetching and naming it complete.
        const bool recent = nowMs() - writing.lastModified().toMSecsSinceEpoch() < kRecentWriteMs;
        if (recent && hasExpectedSize(writingPath, strSzie)) {
            qCInfo(lcOfflineDownload)
                    << "SmallBlackBoardDownloader::downloadFile: already downloading";
            Q_EMIT m_fileDownloader->signal_downloaded(strUrl, writingPath);
            return;
        }
        QFile::remove(writingPath);
    }
    m_fileDownloader->start();
}

void SmallBlackBoardDownloader::connectDownloader()
{
    const quint64 serial = ++m_downloadSerial;
    const auto current = [this, serial] {
        return serial == m_downloadSerial;
    };
    connect(
            m_fileDownloader.get(),
            &SmallBlackBoardFileDownloader::signal_downloaded,
            this,
            [this, current](const QString &url, const QString &path) {
                if (current())
                    onFileDownloaded(url, path);
            },
            Qt::QueuedConnection);
    connect(
            m_fileDownloader.get(),
            &SmallBlackBoardFileDownloader::signal_downloadError,
            this,
            [this, current](const QString &url, int code, const QString &errorString) {
                if (current())
                    onFileDownloadError(url, code, errorString);
            },
            Qt::QueuedConnection);
    connect(
            m_fileDownloader.get(),
            &SmallBlackBoardFileDownloader::signal_downloadProgess,
            this,
            [this, current](const QString &url, qint64 received, qint64 total) {
                if (current())
                    slot_downloadProgess(url, received, total);
            },
            Qt::QueuedConnection);
}

void SmallBlackBoardDownloader::destroyDownloader()
{
    if (!m_fileDownloader)
        return;
    ++m_downloadSerial;
    disconnect(m_fileDownloader.get(), nullptr, this, nullptr);
    m_fileDownloader.reset();
}

bool SmallBlackBoardDownloader::hasExpectedSize(const QString &path, const QString &size) const
{
    return QFileInfo(path).size() == wholeNumber(size);
}

void SmallBlackBoardDownloader::onFileDownloaded(const QString &url, const QString &localFilePath)
{
    qCInfo(lcOfflineDownload).noquote()
            << QStringLiteral("SmallBlackBoardDownloader::onFileDownloaded: url = %1, "
                              "localFilePath = %2")
                       .arg(url, localFilePath);
    destroyDownloader();
    const QFileInfo writing(localFilePath);
    const QString completePath = writing.path() + QStringLiteral("/s_") + writing.fileName();
    const int index = indexOfUrl(url);
    // A file found complete already is kept as it is.
    if (!QFile::exists(completePath))
        QFile::rename(localFilePath, completePath);
    clearDownLoadState();

    if (index >= 0) {
        const SmallBlackBoardDownloadItem &item = m_pending.at(index);
        if (wholeNumber(item.size) > 0 && !hasExpectedSize(completePath, item.size)) {
            // Cut short or not the file the list named: one failed attempt.
            qCWarning(lcOfflineDownload).noquote()
                    << QStringLiteral("SmallBlackBoardDownloader::onFileDownloaded: size %1, "
                                      "expected %2")
                               .arg(QString::number(QFileInfo(completePath).size()), item.size);
            QFile::remove(completePath);
            ++m_pending[index].failures;
        } else {
            unpack(index, completePath);
        }
    }
    beginDownLoadFile();
}

void SmallBlackBoardDownloader::unpack(int index, const QString &archivePath)
{
    m_pending[index].done = true;
    const QString step = getStepName(index);
    Q_EMIT signal_fileDownLoadSuc(step);
    Q_EMIT signal_unZipfileBegin(step);
    const QString folder = QFileInfo(archivePath).path();
    const QString target = folder + QStringLiteral("/localserver/static/");
    QDir().mkpath(target);
    // Blocks the GUI thread while it runs; the packages are small.
    const SafeZipExtractor::Result result = SafeZipExtractor().extract(archivePath, target);
    if (result.ok() && !result.files.isEmpty()) {
        Q_EMIT signal_unZipfileSuc(step);
        QFile::remove(archivePath);
        updatefileTtime(index);
    } else {
        qCWarning(lcOfflineDownload)
                << "SmallBlackBoardDownloader::onFileDownloaded: not unpacked:" << result.error;
        Q_EMIT signal_unZipfileFail(step, 0, QStringLiteral("error"));
    }
    qCInfo(lcOfflineDownload) << "SmallBlackBoardDownloader::onFileDownloaded:"
                              << folder + QStringLiteral("/localserverstatic/")
                              << " size =" << result.files.size();
}

void SmallBlackBoardDownloader::onFileDownloadError(const QString &url,
                                                    int code,
                                                    const QString &errorString)
{
    qCInfo(lcOfflineDownload).noquote()
            << QStringLiteral("SmallBlackBoardDownloader::onFileDownloadError: code = %1, msg = %2")
                       .arg(QString::number(code), errorString);
    destroyDownloader();
    clearDownLoadState();
    const int index = indexOfUrl(url);
    if (index >= 0)
        ++m_pending[index].failures;
    beginDownLoadFile();
}

int SmallBlackBoardDownloader::indexOfUrl(const QString &url) const
{
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).url == url)
            return i;
    }
    return -1;
}

bool SmallBlackBoardDownloader::updatefileTtime(int index)
{
    const SmallBlackBoardDownloadItem &item = m_pending.at(index);
    const QString key = item.type == kCoursewareType ? item.key : QString::number(item.type);
    if (!m_record.contains(key)) {
        m_record.insert(key, recordEntry(item));
        qCInfo(lcOfflineDownload) << "save data1 222222";
        saveData();
        return true;
    }
    const QJsonObject entry = m_record.value(key).toObject();
    if (!entry.contains(QStringLiteral("version"))
        || item.version.toLongLong()
                   < Json::getValueString(entry.value(QStringLiteral("version"))).toLongLong())
        return false;
    m_record.insert(key, recordEntry(item));
    qCInfo(lcOfflineDownload) << "save data1 11111";
    saveData();
    return true;
}

QString SmallBlackBoardDownloader::staticFolder() const
{
    return m_contentFolder + QStringLiteral("/localserver/static/");
}

void SmallBlackBoardDownloader::removeRecordEntry(const QString &key)
{
    m_record.remove(key);
    saveData();
}

QString SmallBlackBoardDownloader::getCoursewareLastUpdateTime(QString key)
{
    const QJsonValue entry = m_record.value(key);
    // Only a courseware's entry answers: the content folder's setting is
    // no courseware.
    if (!entry.isObject())
        return QStringLiteral("0");
    if (isFolderKey(key) && QDir(staticFolder() + key).exists())
        return Json::getValueString(entry.toObject().value(QStringLiteral("updatetime")));
    m_record.remove(key);
    return QStringLiteral("0");
}

void SmallBlackBoardDownloader::clearOldCourseware()
{
    const qint64 limit = nowMs() - kCoursewareKeepMs;
    const QStringList keys = m_record.keys();
    for (const QString &key : keys) {
        const QJsonObject entry = m_record.value(key).toObject();
        if (Json::getValueString(entry.value(QStringLiteral("name"))).isEmpty())
            continue;
        const QString folder = staticFolder() + key;
        if (!isFolderKey(key) || !QFileInfo::exists(folder)) {
            removeRecordEntry(key);
            continue;
        }
        if (wholeNumber(Json::getValueString(entry.value(QStringLiteral("updatetime")))) < limit) {
            qCInfo(lcOfflineDownload) << "clear data " << key;
            removeCoursewareFolder(folder);
            removeRecordEntry(key);
        }
    }
}

void SmallBlackBoardDownloader::slot_downloadProgess(const QString &, qint64 received, qint64 total)
{
    if (total == 0) {
        qCInfo(lcOfflineDownload) << "slot_downloadProgess"
                                  << "downloadProgess totalBytes error";
        return;
    }
    m_progressSamples.insert(nowMs(), received);
    m_bytesReceived = received;
    m_bytesTotal = total;
    dodownloadProgess();
    m_speedTimer.start(scaledMs(kSpeedIntervalMs));
    m_stallTimer.start(scaledMs(kStallTimeoutMs));
}

int SmallBlackBoardDownloader::dodownloadProgess()
{
    if (m_bytesTotal <= 0) {
        qCInfo(lcOfflineDownload) << "dodownloadProgess"
                                  << "totalBytes < 1";
        return 0;
    }
    const qint64 oldest = nowMs() - scaledMs(kSpeedWindowMs);
    while (!m_progressSamples.isEmpty() && m_progressSamples.firstKey() < oldest)
        m_progressSamples.erase(m_progressSamples.begin());
    double kilobytesPerSecond = 0;
    if (!m_progressSamples.isEmpty()) {
        const auto [smallest, largest]
                = std::minmax_element(m_progressSamples.cbegin(), m_progressSamples.cend());
        kilobytesPerSecond = double(*largest - *smallest) / 1024;
    }
    QString speed;
    if (kilobytesPerSecond < 1024)
        speed = transformSpeed(kilobytesPerSecond) + QStringLiteral("KB/S");
    else if (kilobytesPerSecond / 1024 < 1024)
        speed = transformSpeed(kilobytesPerSecond / 1024) + QStringLiteral("MB/S");
    else
        speed = transformSpeed(kilobytesPerSecond / 1024 / 1024) + QStringLiteral("GB/S");
    const QString percent = QString::number(m_bytesReceived * 100 / m_bytesTotal);
    Q_EMIT signal_fileDownloadProgess(getStepName(m_currentIndex), speed, percent);
    return int(kilobytesPerSecond);
}

QString SmallBlackBoardDownloader::transformSpeed(double value)
{
    return QString::number(value, 'f', value > 10 ? 0 : 2);
}

void SmallBlackBoardDownloader::slot_timeout()
{
    m_speedTimer.stop();
    if (!m_running) {
        qCInfo(lcOfflineDownload) << "slot_timeout"
                                  << "no Downloading";
        return;
    }
    qCInfo(lcOfflineDownload) << "slot_timeout";
    dodownloadProgess();
    if (!m_progressSamples.isEmpty())
        m_speedTimer.start(scaledMs(kSpeedIntervalMs));
}

void SmallBlackBoardDownloader::slot_timeroutStop()
{
    m_stallTimer.stop();
    if (!m_running) {
        qCInfo(lcOfflineDownload) << "slot_timeroutStop"
                                  << "no Downloading";
        return;
    }
    qCInfo(lcOfflineDownload) << "slot_timeroutStop";
    Q_EMIT signal_fileDownLoadTimeOut(getStepName(m_currentIndex));
    stop(true);
    clearDownLoadState();
}

void SmallBlackBoardDownloader::stop(bool clear)
{
    m_pending.clear();
    qCInfo(lcOfflineDownload).noquote()
            << QStringLiteral("SmallBlackBoardDownloader::stop: ")
                       + (clear ? QStringLiteral("true") : QStringLiteral("false"));
    destroyDownloader();
    m_running = false;
    m_listing = false;
    m_currentUrl.clear();
    m_currentIndex = -1;
    clearDownLoadState();
}

void SmallBlackBoardDownloader::clearDownLoadState()
{
    m_progressSamples.clear();
    m_stallTimer.stop();
    m_speedTimer.stop();
    m_bytesReceived = 0;
    m_bytesTotal = 0;
}
