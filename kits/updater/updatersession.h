#pragma once

#include "updater.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QMessageBox;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;

namespace updater {

// The updater's settings and its one check at a time, from the feed to the
// installer. GUI thread.
class UpdaterSession : public QObject
{
    Q_OBJECT

public:
    enum class Mode { UserInitiated, Information, Background, InstallIfAvailable };

    explicit UpdaterSession(Updater *owner);
    ~UpdaterSession() override;

    void start(Mode mode);
    bool running() const { return m_running; }
    void setCheckInterval(double seconds);

    Delegate *delegate = nullptr;
    double checkIntervalSeconds = 0.0;
    QUrl feedUrl;
    QString hostVersion;
    QByteArray publicKey;
    QString installerProgram = QStringLiteral("xdg-open");
    QString downloadFolder;

private:
    void onFeedLoaded();
    void offer();
    void download();
    void onPackageData();
    void storePackageData(const QByteArray &data);
    void onPackageLoaded();
    void cancelDownload();
    void install(const QString &path);
    // Ends the check with the error, and says so when the user is watching.
    void abort(int code, const QString &reason);
    void abortForItem(int ordinaryCode, int criticalCode, const QString &reason);
    void finish();
    void notify(const QString &objectName, const QString &text);
    QNetworkAccessManager *network();

    Updater *m_owner;
    QNetworkAccessManager *m_network = nullptr;
    QTimer m_intervalTimer;
    bool m_running = false;
    Mode m_mode = Mode::Background;
    bool m_userWatching = false;
    AppcastItem m_item;
    QPointer<QNetworkReply> m_reply;
    QFile m_package;
    QCryptographicHash m_packageDigest{QCryptographicHash::Sha256};
    bool m_packageTooLong = false;
    QPointer<QProgressDialog> m_progress;
    QPointer<QMessageBox> m_question;
};

} // namespace updater
