#include "updatersession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcUpdater, "classdesk.updater")

namespace updater {

namespace {

// The program's window the user looks at: the active one, else the first
// shown; null when none shows.
QWidget *windowInSight()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    }
    return nullptr;
}

const int kTransferTimeoutMs = 30000;
const qint64 kFeedBytes = 1024 * 1024;

// HTTPS anywhere; plain HTTP only from this machine, where nobody between
// can change what is read.
bool isSafeAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

// The package's file name from its address, only characters that are safe
// in any file system; never a path.
QString packageFileName(const AppcastItem &item)
{
    QString name = QFileInfo(item.fileUrl.path()).fileName();
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("update.package") : name;
}

// A folder of this user's only.
bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uint(::getuid()))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

UpdaterSession::UpdaterSession(Updater *owner)
    : m_owner(owner)
{
    downloadFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                     + QStringLiteral("/updates");
    m_intervalTimer.callOnTimeout(this, [this] {
        if (!m_running)
            start(Mode::Background);
    });
}

UpdaterSession::~UpdaterSession() = default;

void UpdaterSession::setCheckInterval(double seconds)
{
    checkIntervalSeconds = seconds;
    if (seconds > 0) {
        m_intervalTimer.start(int(qMin(seconds * 1000.0, double(INT_MAX))));
    } else {
        m_intervalTimer.stop();
    }
}

QNetworkAccessManager *UpdaterSession::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

void UpdaterSession::start(Mode mode)
{
    if (m_running) {
        qCInfo(lcUpdater) << "updater: a check is under way; the new request is ignored";
        return;
    }
    m_running = true;
    m_mode = mode;
    m_userWatching = mode == Mode::UserInitiated;
    m_item = AppcastItem();
    if (!isSafeAddress(feedUrl)) {
        abort(FeedError,
              QStringLiteral("the update feed address is missing or not secure: %1")
                      .arg(feedUrl.toDisplayString()));
        return;
    }
    QNetworkRequest request(feedUrl);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    m_reply = network()->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kFeedBytes && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdaterSession::onFeedLoaded);
}

void UpdaterSession::onFeedLoaded()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        abort(FeedError,
              QStringLiteral("the update feed cannot be loaded: %1").arg(reply->errorString()));
        return;
    }
    // A redirect may have left the safe addresses.
    if (!isSafeAddress(reply->url())) {
        abort(FeedError, QStringLiteral("the update feed moved to an address that is not secure"));
        return;
    }
    Appcast appcast;
    QString error;
    if (!parseAppcast(reply->readAll(), &appcast, &error)) {
        abort(FeedError, QStringLiteral("the update feed cannot be read: %1").arg(error));
        return;
    }
    if (delegate)
        delegate->updaterDidFinishLoadingAppcast(m_owner, appcast);
    const AppcastItem *newest = newestUpdate(appcast, hostVersion);
    if (!newest) {
        if (delegate)
            delegate->updaterDidNotFindUpdate(m_owner);
        if (m_userWatching)
            notify(QStringLiteral("updaterNoUpdateNotice"),
                   QCoreApplication::translate("Updater", "You have the newest version."));
        finish();
        return;
    }
    m_item = *newest;
    if (delegate)
        delegate->updaterDidFindValidUpdate(m_owner, m_item);
    if (m_mode == Mode::Information) {
        finish();
        return;
    }
    offer();
}

void UpdaterSession::offer()
{
    auto *question = new QMessageBox(
            QMessageBox::Question,
            QCoreApplication::translate("Updater", "Update"),
            QCoreApplication::translate("Updater", "A new version is available: %1")
                    .arg(m_item.title.isEmpty() ? m_item.version : m_item.title));
    question->setObjectName(QStringLiteral("updaterInstallQuestion"));
    question->setInformativeText(m_item.notes);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *install = question->addButton(QCoreApplication::translate("Updater", "Install"),
                                               QMessageBox::AcceptRole);
    install->setObjectName(QStringLiteral("installButton"));
    QPushButton *later = question->addButton(QCoreApplication::translate("Updater", "Later"),
                                             QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("laterButton"));
    question->setDefaultButton(install);
    question->setEscapeButton(later);
    connect(question, &QMessageBox::finished, this, [this, question, install] {
        if (question->clickedButton() == install) {
            m_userWatching = true;
            download();
        } else {
            abortForItem(InstallDeclined,
                         CriticalInstallDeclined,
                         QStringLiteral("the user chose not to install %1").arg(m_item.version));
        }
    });
    m_question = question;
    // Over the program's window rather than in the screen's middle, where
    // it lay over another program beside it (a second client of a class
    // tried out on one screen). Not its child: the window stays usable.
    if (const QWidget *over = windowInSight()) {
        question->adjustSize();
        question->move(over->geometry().center() - question->rect().center());
    }
    question->open();
}

void UpdaterSession::download()
{
    if (!isSafeAddress(m_item.fileUrl)) {
        abortForItem(InstallFailed,
                     CriticalInstallFailed,
                     QStringLiteral("the update's package address is missing or not secure"));
        return;
    }
    // The declared length bounds what is taken from the package's server.
    if (m_item.length <= 0) {
        abortForItem(InstallFailed,
                     CriticalInstallFailed,
                     QStringLiteral("the update feed gives no length for the package"));
        return;
    }
    if (publicKey.isEmpty() || m_item.edSignature.isEmpty()) {
        abortForItem(InstallFailed,
                     CriticalInstallFailed,
                     publicKey.isEmpty() ? QStringLiteral("no public key to check the update with")
                                         : QStringLiteral("the update is not signed"));
        return;
    }
    if (!makePrivateFolder(downloadFolder)) {
        abortForItem(InstallFailed,
                     CriticalInstallFailed,
                     QStringLiteral("no private folder for the update at %1").arg(downloadFolder));
        return;
    }
    m_package.setFileName(downloadFolder + QLatin1Char('/') + packageFileName(m_item));
    if (!m_package.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        abortForItem(
                InstallFailed,
                CriticalInstallFailed,
                QStringLiteral("the update cannot be stored: %1").arg(m_package.errorString()));
        return;
    }
    m_packageDigest.reset();
    m_packageTooLong = false;
    QNetworkRequest request(m_item.fileUrl);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (delegate)
        delegate->updaterWillDownloadUpdate(m_owner, m_item, request);
    m_reply = network()->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdaterSession::onPackageData);
    connect(m_reply, &QNetworkReply::finished, this, &UpdaterSession::onPackageLoaded);

    m_progress = new QProgressDialog(
            QCoreApplication::translate("Updater", "Downloading %1 ...").arg(m_item.version),
            QCoreApplication::translate("Updater", "Cancel"),
            0,
            0);
    m_progress->setObjectName(QStringLiteral("updaterDownloadProgress"));
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, &UpdaterSession::cancelDownload);
    connect(m_reply,
            &QNetworkReply::downloadProgress,
            m_progress,
            [this](qint64 received, qint64 total) {
                if (total > 0) {
                    m_progress->setMaximum(1000);
                    m_progress->setValue(int(received * 1000 / total));
                }
            });
    m_progress->show();
}

void UpdaterSession::onPackageData()
{
    storePackageData(m_reply->readAll());
}

// The digest is of exactly the bytes the file holds, so that what is checked
// is what the installer gets.
void UpdaterSession::storePackageData(const QByteArray &data)
{
    if (data.isEmpty() || !m_package.isOpen())
        return;
    m_packageTooLong = m_package.size() + data.size() > m_item.length;
    if (m_packageTooLong || m_package.write(data) != data.size()) {
        m_package.close();
        if (m_reply)
            m_reply->abort();
        return;
    }
    m_packageDigest.addData(data);
}

void UpdaterSession::cancelDownload()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_package.remove();
    if (delegate)
        delegate->userDidCancelDownload(m_owner, m_item);
    finish();
}

void UpdaterSession::onPackageLoaded()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    if (m_progress) {
        m_progress->disconnect(this);
        m_progress->close();
    }
    if (reply->error() == QNetworkReply::NoError)
        storePackageData(reply->readAll());
    const bool stored = m_package.isOpen() && m_package.flush();
    m_package.close();
    QString failure;
    if (m_packageTooLong)
        failure = QStringLiteral("the update is larger than the feed says");
    else if (!stored)
        failure = QStringLiteral("it cannot be stored in %1").arg(downloadFolder);
    else if (reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    else if (!isSafeAddress(reply->url()))
        failure = QStringLiteral("the update moved to an address that is not secure");
    else if (m_package.size() != m_item.length)
        failure = QStringLiteral("the update's length is not the feed's");
    if (!failure.isEmpty()) {
        m_package.remove();
        const UpdaterError error{
                m_item.critical ? CriticalInstallFailed : InstallFailed,
                QStringLiteral("the update cannot be downloaded: %1").arg(failure)};
        if (delegate)
            delegate->updaterFailedToDownloadUpdate(m_owner, m_item, error);
        abort(error.code, error.localizedDescription);
        return;
    }

    // The signature covers the version too: the item was offered only as
    // newer than this one, and no other version's package passes under it.
    if (!verifyUpdateSignature(publicKey, m_item, m_packageDigest.result())) {
        m_package.remove();
        abortForItem(InstallFailed,
                     CriticalInstallFailed,
                     QStringLiteral("the update's signature does not match; it was not installed"));
        return;
    }
    install(m_package.fileName());
}

void UpdaterSession::install(const QString &path)
{
    if (delegate)
        delegate->updaterWillInstallUpdate(m_owner, m_item);
    if (!QProcess::startDetached(installerProgram, {path})) {
        abortForItem(InstallFailed,
                     CriticalInstallFailed,
                     QStringLiteral("the installer %1 cannot be started").arg(installerProgram));
        return;
    }
    qCInfo(lcUpdater) << "updater: the verified update" << m_item.version
                      << "went to the installer";
    finish();
}

void UpdaterSession::abortForItem(int ordinaryCode, int criticalCode, const QString &reason)
{
    abort(m_item.critical ? criticalCode : ordinaryCode, reason);
}

void UpdaterSession::abort(int code, const QString &reason)
{
    qCWarning(lcUpdater).noquote() << "updater: check ended:" << reason << "code" << code;
    const bool declined = code == InstallDeclined || code == CriticalInstallDeclined;
    if (m_userWatching && !declined)
        notify(QStringLiteral("updaterErrorNotice"), reason);
    finish();
    if (delegate)
        delegate->updaterDidAbortWithError(m_owner, UpdaterError{code, reason});
}

void UpdaterSession::finish()
{
    m_running = false;
    m_userWatching = false;
}

void UpdaterSession::notify(const QString &objectName, const QString &text)
{
    auto *notice = new QMessageBox(
            QMessageBox::Information, QCoreApplication::translate("Updater", "Update"), text);
    notice->setObjectName(objectName);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
}

} // namespace updater
