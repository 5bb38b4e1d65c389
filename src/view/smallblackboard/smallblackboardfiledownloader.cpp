#include "smallblackboardfiledownloader.h"

#include "utils/download/bigfiledownloader.h"

#include <QHostAddress>
#include <QUrl>

namespace {

// Plain http only from this machine, where nobody between can change the
// pages the offline windows run.
bool isFromThisMachine(const QString &url)
{
    const QUrl address(url);
    if (address.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress host(address.host());
    return !host.isNull() && host.isLoopback();
}

} // namespace

SmallBlackBoardFileDownloader::SmallBlackBoardFileDownloader(const QString &url,
                                                             const QString &localFilePath,
                                                             QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_transfer(new BigFileDownloader(url, localFilePath, this))
{
    connect(m_transfer, &BigFileDownloader::signal_downloaded, this, [this](const QString &path) {
        Q_EMIT signal_downloaded(m_url, path);
    });
    connect(m_transfer,
            &BigFileDownloader::signal_downloadError,
            this,
            [this](int error, const QString &errorString) {
                Q_EMIT signal_downloadError(m_url, error, errorString);
            });
    connect(m_transfer,
            &BigFileDownloader::signal_downloadProgess,
            this,
            [this](qint64 bytesRead, qint64 totalBytes) {
                Q_EMIT signal_downloadProgess(m_url, bytesRead, totalBytes);
            });
}

// The transfer, a child, stops its worker thread as it goes.
SmallBlackBoardFileDownloader::~SmallBlackBoardFileDownloader() = default;

void SmallBlackBoardFileDownloader::start()
{
    m_transfer->setPlainHttpAllowed(isFromThisMachine(m_url));
    m_transfer->start();
}

QString SmallBlackBoardFileDownloader::getUrl() const
{
    return m_url;
}
