#include "appcast.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/runtimestate.h"
#include "notificationcenter.h"
#include "testenvironment.h"
#include "trustedtls.h"
#include "updater.h"
#include "utils/sparkle/sparkleupdater.h"
#include "utils/sparkle/updaterdelegate.h"
#include "view/upgrade/upgrademac.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <openssl/evp.h>

#include <memory>

namespace {

// A throwaway Ed25519 key pair, made with OpenSSL like the release signer's.
class SigningKey
{
public:
    SigningKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }

    QByteArray publicKeyBase64() const
    {
        QByteArray raw(32, '\0');
        size_t length = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &length);
        return raw.toBase64();
    }

    QByteArray signatureBase64(const QByteArray &data) const
    {
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context,
                       reinterpret_cast<unsigned char *>(signature.data()),
                       &length,
                       reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size()));
        EVP_MD_CTX_free(context);
        return signature.toBase64();
    }

    // As the release signer signs an update: its version with its package.
    QByteArray updateSignatureBase64(const QString &version, const QByteArray &package) const
    {
        return signatureBase64(updater::updateSignatureMessage(
                version, QCryptographicHash::hash(package, QCryptographicHash::Sha256)));
    }

private:
    EVP_PKEY *m_key = nullptr;
};

struct FeedItem
{
    QString version;
    bool critical = false;
    QByteArray signature;
};

// A length of 0 leaves the enclosure's length out.
QByteArray appcastOf(const QList<FeedItem> &items, const QUrl &packageUrl, qint64 length)
{
    QByteArray xml
            = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:up=\"urn:classdesk:updater\">"
              "<channel><title>classdesk</title>";
    for (const FeedItem &item : items) {
        xml += "<item><title>Version " + item.version.toUtf8() + "</title>"
               + "<description>Better sound</description><up:version>" + item.version.toUtf8()
               + "</up:version>" + (item.critical ? "<up:criticalUpdate/>" : "")
               + "<enclosure url=\"" + packageUrl.toEncoded() + "\""
               + (length > 0 ? " length=\"" + QByteArray::number(length) + "\"" : QByteArray())
               + (item.signature.isEmpty() ? QByteArray()
                                           : " up:edSignature=\"" + item.signature + "\"")
               + " type=\"application/octet-stream\"/></item>";
    }
    return xml + "</channel></rss>";
}

QMessageBox *shownBox(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

} // namespace

// The updater against a real feed on 127.0.0.1 (HTTPS with a trusted
// throwaway certificate), through the program's own entry: the parameters
// and UpgradeMac's silent check.
class tst_SparkleUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void updateIsOfferedAndInstalledOnlyWhenSigned_data();
    void updateIsOfferedAndInstalledOnlyWhenSigned();
    void appcastWithoutNewerItem_data();
    void appcastWithoutNewerItem();
    void feedAtUnsafeAddressIsNotRead();
    void abortCodesEndTheProgramOnlyForCriticalItems_data();
    void abortCodesEndTheProgramOnlyForCriticalItems();
    void cancelledDownload_data();
    void cancelledDownload();
    void stateFollowsRequests();
    void offerComesUpOverTheProgramsWindow();

private:
    void serveFeed(const QByteArray &appcast);
    void startCheck();
    QString installedMarker() const;

    ClientContext m_context;
    HttpServer m_server;
    SigningKey m_key;
    QByteArray m_package;
    QString m_installer;
};

void tst_SparkleUpdater::initTestCase()
{
    ClientContext::clientContext = &m_context;
    QVERIFY(TrustedTls::listen(m_server));
    m_package = QByteArray("classdesk package ") + QByteArray(64 * 1024, 'x');
    m_server.route("/classdesk-2.0.deb", 200, m_package, "application/octet-stream");
    // The installer: a child process that writes down the package it got.
    // The marker is moved into place whole: the test reads it as soon as it is
    // there, and a marker written in place was at times read still empty.
    m_installer = TestEnvironment::writeFile(
            TestEnvironment::root() + "/installer.sh",
            "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0.done\"\n");
    QFile::setPermissions(m_installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SparkleUpdater::instance();
    updater::Updater::sharedUpdater()->setHostVersion("1.5.0");
    updater::Updater::sharedUpdater()->setInstallerProgram(m_installer);
    UpgradeMac::autoCheckDelayMs = 0;
    // Every updateOrvane() runs in full once a class room was entered.
    m_context.runTimeState->enteredRoom = true;
}

void tst_SparkleUpdater::init()
{
    QFile::remove(installedMarker());
    TestEnvironment::writeResource("update.key", m_key.publicKeyBase64() + "\n");
    m_context.setParameter("SUFeedURL", m_server.url("/appcast.xml").toString());
    m_server.clearRequests();
}

void tst_SparkleUpdater::cleanup()
{
    QTRY_VERIFY(!updater::Updater::sharedUpdater()->sessionInProgress());
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(widget))
            widget->deleteLater();
    }
}

QString tst_SparkleUpdater::installedMarker() const
{
    return m_installer + ".done";
}

void tst_SparkleUpdater::serveFeed(const QByteArray &appcast)
{
    m_server.route("/appcast.xml", 200, appcast, "application/rss+xml");
}

void tst_SparkleUpdater::startCheck()
{
    UpgradeMac upgrade;
    upgrade.updateOrvane();
    QTRY_VERIFY(updater::Updater::sharedUpdater()->sessionInProgress()
                || !m_server.requests("/appcast.xml").isEmpty());
}

void tst_SparkleUpdater::updateIsOfferedAndInstalledOnlyWhenSigned_data()
{
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QString>("signing");
    QTest::addColumn<QString>("declaredLength");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("quit");

    QTest::newRow("critical-signed-installed") << true << "right"
                                               << "exact"
                                               << "installButton" << true << false;
    QTest::newRow("ordinary-signed-installed") << false << "right"
                                               << "exact"
                                               << "installButton" << true << false;
    QTest::newRow("critical-other-package-signature") << true << "wrong"
                                                      << "exact"
                                                      << "installButton" << false << true;
    QTest::newRow("critical-signature-of-other-key") << true << "otherkey"
                                                     << "exact"
                                                     << "installButton" << false << true;
    // A genuine signature of the package alone, or of an older version's
    // package, does not make it this version.
    QTest::newRow("critical-package-only-signature") << true << "packageonly"
                                                     << "exact"
                                                     << "installButton" << false << true;
    QTest::newRow("ordinary-older-version-offered-as-newer") << false << "olderversion"
                                                             << "exact"
                                                             << "installButton" << false << false;
    QTest::newRow("ordinary-unsigned") << false << "none"
                                       << "exact"
                                       << "installButton" << false << false;
    QTest::newRow("critical-no-key-installed") << true << "nokey"
                                               << "exact"
                                               << "installButton" << false << true;
    // The feed's length bounds the download; a package it gives none for is
    // not taken.
    QTest::newRow("ordinary-longer-than-declared") << false << "right"
                                                   << "short"
                                                   << "installButton" << false << false;
    QTest::newRow("ordinary-no-declared-length") << false << "right"
                                                 << "none"
                                                 << "installButton" << false << false;
    QTest::newRow("critical-declined") << true << "right"
                                       << "exact"
                                       << "laterButton" << false << true;
    QTest::newRow("ordinary-declined") << false << "right"
                                       << "exact"
                                       << "laterButton" << false << false;
}

void tst_SparkleUpdater::updateIsOfferedAndInstalledOnlyWhenSigned()
{
    QFETCH(bool, critical);
    QFETCH(QString, signing);
    QFETCH(QString, declaredLength);
    QFETCH(QString, answer);
    QFETCH(bool, installed);
    QFETCH(bool, quit);

    QByteArray signature;
    if (signing == "nokey")
        QFile::remove(TestEnvironment::resourcesDir() + "/update.key");
    if (signing == "right" || signing == "nokey")
        signature = m_key.updateSignatureBase64("2.0.0", m_package);
    else if (signing == "wrong")
        signature = m_key.updateSignatureBase64("2.0.0", m_package + "!");
    else if (signing == "otherkey")
        signature = SigningKey().updateSignatureBase64("2.0.0", m_package);
    else if (signing == "packageonly")
        signature = m_key.signatureBase64(m_package);
    else if (signing == "olderversion")
        signature = m_key.updateSignatureBase64("1.4.0", m_package);
    const qint64 length = declaredLength == "exact"   ? m_package.size()
                          : declaredLength == "short" ? m_package.size() / 2
                                                      : 0;
    serveFeed(
            appcastOf({{"1.4.0", false, {}}, {"2.0.0", critical, signature}, {"1.9.9", false, {}}},
                      m_server.url("/classdesk-2.0.deb"),
                      length));

    QSignalSpy mustUpdate(NotificationCenter::instance(), &NotificationCenter::signal_mustUpdate);
    QSignalSpy toQuit(NotificationCenter::instance(),
                      &NotificationCenter::signal_cancelCriticalUpdateToQuit);
    LogCapture log;
    startCheck();

    QMessageBox *question = nullptr;
    QTRY_VERIFY((question = shownBox("updaterInstallQuestion")));
    QCOMPARE(mustUpdate.count(), critical ? 1 : 0);
    QVERIFY(log.contains(critical ? " [Sparkle update] find critical update , Version 2.0.0"
                                  : "[Sparkle update] find update.Version 2.0.0"));
    QVERIFY(log.contains(" [Sparkle udpate] down loaded the appcast. item count = 3"));
    question->findChild<QAbstractButton *>(answer)->click();

    QTRY_VERIFY(!updater::Updater::sharedUpdater()->sessionInProgress());
    if (installed) {
        QTRY_VERIFY(QFile::exists(installedMarker()));
        const QString handed = QString::fromUtf8(TestEnvironment::readFile(installedMarker()));
        QCOMPARE(TestEnvironment::readFile(handed), m_package);
        QVERIFY(log.contains("   begin to install.**********"));
        QVERIFY((QFile::permissions(QFileInfo(handed).path()) & QFile::ReadOther) == 0);
    } else {
        QVERIFY(log.contains(" [Sparkle update]  update failed. reason:"));
        QVERIFY(!log.contains("   begin to install.**********"));
        QVERIFY(!QFile::exists(updater::Updater::sharedUpdater()->downloadFolder()
                               + "/classdesk-2.0.deb"));
    }
    QCOMPARE(toQuit.count(), quit ? 1 : 0);
    QCOMPARE(mustUpdate.count(), critical ? 1 : 0);
    QVERIFY(!QFile::exists(installedMarker()) || installed);
}

void tst_SparkleUpdater::appcastWithoutNewerItem_data()
{
    QTest::addColumn<QByteArray>("appcast");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no-items") << appcastOf({}, QUrl("https://127.0.0.1/p"), 1)
                              << " [Sparkle udpate] down loaded the appcast. item count = 0";
    QTest::newRow("older-and-same") << appcastOf(
            {{"1.2", true, "c2ln"}, {"1.5.0", true, "c2ln"}}, QUrl("https://127.0.0.1/p"), 1)
                                    << " [Sparkle update] no update.";
    QTest::newRow("not-rss")
            << QByteArray("<html><body>moved</body></html>")
            << " [Sparkle update]  update failed. reason:the update feed cannot be read";
    QTest::newRow("broken-xml")
            << QByteArray("<rss><channel><item><title>x</item>")
            << " [Sparkle update]  update failed. reason:the update feed cannot be read";
}

void tst_SparkleUpdater::appcastWithoutNewerItem()
{
    QFETCH(QByteArray, appcast);
    QFETCH(QString, expected);
    serveFeed(appcast);
    QSignalSpy mustUpdate(NotificationCenter::instance(), &NotificationCenter::signal_mustUpdate);
    QSignalSpy toQuit(NotificationCenter::instance(),
                      &NotificationCenter::signal_cancelCriticalUpdateToQuit);
    LogCapture log;
    startCheck();
    QTRY_VERIFY(log.contains(expected));
    QTRY_VERIFY(!updater::Updater::sharedUpdater()->sessionInProgress());
    // A silent check tells the user nothing when there is nothing to offer.
    QVERIFY(!shownBox("updaterInstallQuestion"));
    QVERIFY(!shownBox("updaterNoUpdateNotice"));
    QCOMPARE(mustUpdate.count(), 0);
    QCOMPARE(toQuit.count(), 0);
}

void tst_SparkleUpdater::feedAtUnsafeAddressIsNotRead()
{
    // Plain HTTP is taken from this machine only.
    m_context.setParameter("SUFeedURL", "http://updates.example.invalid/appcast.xml");
    LogCapture log;
    UpgradeMac upgrade;
    upgrade.updateOrvane();
    QTRY_VERIFY(
            log.contains("update failed. reason:the update feed address is missing or not secure"));
    QVERIFY(m_server.requests().isEmpty());
}

void tst_SparkleUpdater::abortCodesEndTheProgramOnlyForCriticalItems_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("quit");
    QTest::newRow("6000") << 6000 << false;
    QTest::newRow("6001") << 6001 << true;
    QTest::newRow("7000") << 7000 << false;
    QTest::newRow("7001") << 7001 << true;
    QTest::newRow("1000") << 1000 << false;
}

void tst_SparkleUpdater::abortCodesEndTheProgramOnlyForCriticalItems()
{
    QFETCH(int, code);
    QFETCH(bool, quit);
    QSignalSpy toQuit(NotificationCenter::instance(),
                      &NotificationCenter::signal_cancelCriticalUpdateToQuit);
    LogCapture log;
    UpdaterDelegate delegate;
    delegate.updaterDidAbortWithError(updater::Updater::sharedUpdater(), {code, "reason text"});
    QCOMPARE(toQuit.count(), quit ? 1 : 0);
    QVERIFY(log.contains(" [Sparkle update]  update failed. reason:reason text"));
}

void tst_SparkleUpdater::cancelledDownload_data()
{
    QTest::addColumn<bool>("critical");
    QTest::newRow("critical") << true;
    QTest::newRow("ordinary") << false;
}

void tst_SparkleUpdater::cancelledDownload()
{
    QFETCH(bool, critical);
    // The package comes slowly, so that the user can cancel it half-way.
    HttpServer::Response slow;
    slow.body = QByteArray(1024, 'y');
    slow.repeat = 64;
    slow.chunkDelayMs = 200;
    slow.headers = {{"Content-Type", "application/octet-stream"}};
    m_server.route("/slow.deb", [slow](const HttpServer::Request &) { return slow; });
    const QByteArray body = QByteArray(1024, 'y').repeated(64);
    serveFeed(appcastOf({{"3.0", critical, m_key.updateSignatureBase64("3.0", body)}},
                        m_server.url("/slow.deb"),
                        body.size()));
    QSignalSpy toQuit(NotificationCenter::instance(),
                      &NotificationCenter::signal_cancelCriticalUpdateToQuit);
    LogCapture log;
    startCheck();
    QMessageBox *question = nullptr;
    QTRY_VERIFY((question = shownBox("updaterInstallQuestion")));
    question->findChild<QAbstractButton *>("installButton")->click();
    QWidget *progress = nullptr;
    QTRY_VERIFY((progress = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "updaterDownloadProgress" && widget->isVisible())
                return widget;
        return static_cast<QWidget *>(nullptr);
    }()));
    QVERIFY(log.contains("  begin to download update.********"));
    progress->findChild<QAbstractButton *>()->click();
    QTRY_VERIFY(!updater::Updater::sharedUpdater()->sessionInProgress());
    QCOMPARE(toQuit.count(), critical ? 1 : 0);
    QVERIFY(log.contains(" [Sparkle update] user canceled download"));
    QVERIFY(!QFile::exists(installedMarker()));
}

// A client in the right part of the screen, as the second of two tried
// out side by side: its offer comes up over it, not in the screen's middle
// over the other.
void tst_SparkleUpdater::offerComesUpOverTheProgramsWindow()
{
    QWidget startPage;
    startPage.setGeometry(500, 50, 280, 400);
    startPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&startPage));
    serveFeed(appcastOf({{"2.0.0", false, m_key.updateSignatureBase64("2.0.0", m_package)}},
                        m_server.url("/classdesk-2.0.deb"),
                        m_package.size()));
    startCheck();
    QMessageBox *question = nullptr;
    QTRY_VERIFY((question = shownBox("updaterInstallQuestion")));
    QVERIFY2(startPage.geometry().contains(question->geometry().center()),
             qPrintable(QStringLiteral("the offer's middle at %1,%2")
                                .arg(question->geometry().center().x())
                                .arg(question->geometry().center().y())));
    question->findChild<QAbstractButton *>("laterButton")->click();
    QTRY_VERIFY(!updater::Updater::sharedUpdater()->sessionInProgress());
}

void tst_SparkleUpdater::stateFollowsRequests()
{
    SparkleUpdater *wrapper = SparkleUpdater::instance();
    QCOMPARE(SparkleUpdater::instance(), wrapper);
    QVERIFY(updater::Updater::sharedUpdater()->delegate());
    // No feed: each request ends at once, and only the state is left to see.
    wrapper->init(QString());
    QCOMPARE(wrapper->getUpdateState(), SparkleUpdater::Init);
    wrapper->checkForUpdates();
    QCOMPARE(wrapper->getUpdateState(), SparkleUpdater::CheckingUpdate);
    QTRY_VERIFY(shownBox("updaterErrorNotice"));
    wrapper->forceUpdate();
    QCOMPARE(wrapper->getUpdateState(), SparkleUpdater::ForceUpdating);
    wrapper->init(m_server.url("/appcast.xml").toString());
    QCOMPARE(wrapper->getUpdateState(), SparkleUpdater::Init);
    QCOMPARE(wrapper->getFeedUrl(), m_server.url("/appcast.xml").toString());
}

QTEST_MAIN(tst_SparkleUpdater)
#include "tst_sparkleupdater.moc"
