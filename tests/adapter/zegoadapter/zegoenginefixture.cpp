#include "zegoenginefixture.h"

#include "adapter/zegoadapter/zegostreamcontext.h"

#include <zegokittest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace ZegoEngineFixture {

ZegoStreamContext *start(bool forLargeClass, const QString &streamServerUrl)
{
    ZegoKitTest::reset();
    const QJsonObject config{
            {QStringLiteral("appId"), QStringLiteral("1234")},
            {QStringLiteral("userId"), QStringLiteral("u1")},
            {QStringLiteral("appSignature"),
             QString::fromLatin1(QByteArray(32, '\x21').toBase64())},
            {QStringLiteral("businessType"), 0},
            {QStringLiteral("forLargeClass"),
             forLargeClass ? QStringLiteral("true") : QStringLiteral("false")},
            {QStringLiteral("streamServerUrl"), streamServerUrl},
            {QStringLiteral("needRtmpPlayer"), QStringLiteral("false")},
    };
    ZegoStreamContext::initialize(QString::fromUtf8(QJsonDocument(config).toJson()));
    if (!StreamContext::initialized)
        return nullptr;
    return qobject_cast<ZegoStreamContext *>(StreamContext::streamContext);
}

void stop()
{
    StreamContext::uninitialize();
    ZegoKitTest::reset();
}

} // namespace ZegoEngineFixture
