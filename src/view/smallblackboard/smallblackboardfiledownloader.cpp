#include "smallblackboardfiledownloader.h"

#include "profile.h"
#include "utils/download/bigfiledownloader.h"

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
    m_transfer->setPlainHttpAllowed(
            Profile::instance()->getString(QStringLiteral("global.test.offlineplainhttp"),
                                           QString())
            == QLatin1String("1"));
    m_transfer->start();
}

QString SmallBlackBoardFileDownloader::getUrl() const
{
    return m_url;
}
