#include "appcast.h"

#include <QVersionNumber>
#include <QXmlStreamReader>

#include <openssl/evp.h>

#include <memory>

namespace updater {

namespace {

bool isOurs(const QXmlStreamReader &reader, const char *name)
{
    return reader.namespaceUri() == QLatin1String(kNamespace)
           && reader.name() == QLatin1String(name);
}

bool isPlain(const QXmlStreamReader &reader, const char *name)
{
    return reader.namespaceUri().isEmpty() && reader.name() == QLatin1String(name);
}

void readEnclosure(QXmlStreamReader &reader, AppcastItem *item)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    item->fileUrl = QUrl(attributes.value(QLatin1String("url")).toString().trimmed());
    item->length = attributes.value(QLatin1String("length")).toLongLong();
    item->edSignature = attributes.value(QLatin1String(kNamespace), QLatin1String("edSignature"))
                                .toLatin1()
                                .trimmed();
    reader.skipCurrentElement();
}

AppcastItem readItem(QXmlStreamReader &reader)
{
    AppcastItem item;
    while (reader.readNextStartElement()) {
        if (isPlain(reader, "title"))
            item.title = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (isPlain(reader, "description"))
            item.notes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (isOurs(reader, "version"))
            item.version = reader.readElementText().trimmed();
        else if (isOurs(reader, "criticalUpdate")) {
            item.critical = true;
            reader.skipCurrentElement();
        } else if (isPlain(reader, "enclosure"))
            readEnclosure(reader, &item);
        else
            reader.skipCurrentElement();
    }
    return item;
}

QVersionNumber versionOf(const QString &text)
{
    int suffix = 0;
    return QVersionNumber::fromString(text, &suffix);
}

} // namespace

bool parseAppcast(const QByteArray &bytes, Appcast *appcast, QString *error)
{
    QXmlStreamReader reader(bytes);
    Appcast parsed;
    if (!reader.readNextStartElement() || !isPlain(reader, "rss")) {
        *error = reader.hasError() ? reader.errorString() : QStringLiteral("not an RSS feed");
        return false;
    }
    while (reader.readNextStartElement()) {
        if (!isPlain(reader, "channel")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (isPlain(reader, "item"))
                parsed.items.append(readItem(reader));
            else
                reader.skipCurrentElement();
        }
    }
    // Whatever follows the root element must still be well formed.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    if (reader.hasError()) {
        *error = reader.errorString();
        return false;
    }
    *appcast = parsed;
    return true;
}

const AppcastItem *newestUpdate(const Appcast &appcast, const QString &current)
{
    const AppcastItem *newest = nullptr;
    QVersionNumber newestVersion = versionOf(current);
    for (const AppcastItem &item : appcast.items) {
        const QVersionNumber version = versionOf(item.version);
        if (version.isNull())
            continue;
        if (QVersionNumber::compare(version, newestVersion) > 0) {
            newest = &item;
            newestVersion = version;
        }
    }
    return newest;
}

bool verifyEd25519(const QByteArray &publicKeyBase64,
                   const QByteArray &signatureBase64,
                   const QByteArray &data)
{
    const QByteArray key
            = QByteArray::fromBase64(publicKeyBase64, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray signature
            = QByteArray::fromBase64(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
            EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519,
                                        nullptr,
                                        reinterpret_cast<const unsigned char *>(key.constData()),
                                        size_t(key.size())),
            &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!publicKey || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
           == 1;
}

QByteArray updateSignatureMessage(const QString &version, const QByteArray &packageSha256)
{
    return version.toUtf8() + '\n' + packageSha256.toHex();
}

bool verifyUpdateSignature(const QByteArray &publicKeyBase64,
                           const AppcastItem &item,
                           const QByteArray &packageSha256)
{
    return verifyEd25519(
            publicKeyBase64, item.edSignature, updateSignatureMessage(item.version, packageSha256));
}

} // namespace updater
