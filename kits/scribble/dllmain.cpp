// The engine's two entry points, resolved by name by the client.
#include "drawarea.h"
#include "engineroom.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcScribbleEngine, "scribble.engine")

namespace {

// The client's buffers hold 50 and 20 units with the NUL.
const int kMostAddressLength = 49;
const int kMostBucketLength = 19;

// A NUL-terminated UCS-4 text of at most maxLength characters.
bool readText(const char32_t *text, int maxLength, QString *out)
{
    if (!text)
        return false;
    int length = 0;
    while (text[length] != 0) {
        if (++length > maxLength)
            return false;
    }
    *out = QString::fromUcs4(reinterpret_cast<const uint *>(text), length);
    return true;
}

// The service's host, from a bare host or an address with a scheme.
QString hostOf(const QString &address)
{
    if (!address.contains(QLatin1String("://")))
        return address;
    return QUrl(address).host();
}

} // namespace

extern "C" Q_DECL_EXPORT bool
DllInit(const char32_t *address, const char32_t *bucket, int port, int)
{
    QString host;
    QString bucketName;
    if (!readText(address, kMostAddressLength, &host)
        || !readText(bucket, kMostBucketLength, &bucketName) || port <= 0 || port > 65535) {
        qCWarning(lcScribbleEngine) << "DllInit: refused address, bucket or port";
        return false;
    }
    ScribbleKit::ServiceAddress &service = ScribbleKit::serviceAddress();
    service.host = hostOf(host).isEmpty() ? QStringLiteral("127.0.0.1") : hostOf(host);
    service.port = quint16(port);
    service.bucket = bucketName;
    return true;
}

extern "C" Q_DECL_EXPORT bool DllCreateInstance(int interfaceId, void **out)
{
    if (!out)
        return false;
    *out = nullptr;
    switch (interfaceId) {
    case Scribble::Interface_Room:
        *out = static_cast<Scribble::IRoom *>(new ScribbleKit::EngineRoom);
        return true;
    case Scribble::Interface_Area:
        *out = static_cast<Scribble::IArea *>(new ScribbleKit::DrawArea);
        return true;
    default:
        return false;
    }
}
