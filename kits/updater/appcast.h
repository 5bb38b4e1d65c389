#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace updater {

/*
 * One version that an appcast offers. The feed is RSS 2.0; each <item> names
 * its version and, in the updater's own namespace (kNamespace), whether it is
 * critical and the Ed25519 signature of its version and package (see
 * updateSignatureMessage):
 *
 *   <item>
 *     <title>Version 2.1</title>
 *     <description>What changed</description>
 *     <up:version>2.1.0</up:version>
 *     <up:criticalUpdate/>
 *     <enclosure url="https://..." length="1234" up:edSignature="base64"/>
 *   </item>
 */
struct AppcastItem
{
    QString title;
    QString version;
    QString notes;
    bool critical = false;
    QUrl fileUrl;
    qint64 length = 0;      // 0: not given
    QByteArray edSignature; // base64, as the feed gives it

    bool isCriticalUpdate() const { return critical; }
};

struct Appcast
{
    QList<AppcastItem> items;
};

constexpr const char kNamespace[] = "urn:classdesk:updater";

// The items of a feed, in the feed's order. False (and why in *error) when
// the bytes are not a well-formed RSS document; items lacking a version are
// kept, and never offered.
bool parseAppcast(const QByteArray &bytes, Appcast *appcast, QString *error);

// The newest item whose version is above current (dotted numbers); null when
// none is. An empty current version counts as 0.
const AppcastItem *newestUpdate(const Appcast &appcast, const QString &current);

// Whether signature (base64) is the Ed25519 signature of data under the
// public key (base64 of its 32 bytes).
bool verifyEd25519(const QByteArray &publicKeyBase64,
                   const QByteArray &signatureBase64,
                   const QByteArray &data);

// What an item's signature signs: its version, a line feed and the lower-case
// hex SHA-256 of its package. Signing the version with the package keeps a
// genuine old package from being offered as a new version, and signing the
// digest lets a package of any size be checked as it streams in.
QByteArray updateSignatureMessage(const QString &version, const QByteArray &packageSha256);

// Whether the item's signature signs its own version and this package digest
// (raw SHA-256 bytes).
bool verifyUpdateSignature(const QByteArray &publicKeyBase64,
                           const AppcastItem &item,
                           const QByteArray &packageSha256);

} // namespace updater
