#include "zegotestengine.h"

#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegostreamcontext.h"

#include <zegokittest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace ZegoTestEngine {

QByteArray appSign()
{
    QByteArray sign(32, '\0');
    for (int i = 0; i < sign.size(); ++i)
        sign[i] = char(0xa0 + i);
    return sign;
}

QString
config(int businessType, const QByteArray &sign, bool forLargeClass, const QString &streamServerUrl)
{
    const QJsonObject object{
            {"appId", QString::number(appId)},
            {"userId", "u1"},
            {"appSignature", QString::fromLatin1(sign.toBase64())},
            {"businessType", businessType},
            {"forLargeClass", forLargeClass ? "true" : "false"},
            {"streamServerUrl", streamServerUrl},
            {"needRtmpPlayer", "false"},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ZegoStreamContext *start(const QString &configuration)
{
    if (!stop())
        return nullptr;
    ZegoStreamContext::initialize(configuration);
    return StreamContext::initialized ? ZegoStreamContext::current() : nullptr;
}

bool settle()
{
    const bool flushed = ZegoKitTest::flush();
    QCoreApplication::sendPostedEvents();
    return flushed;
}

bool stop()
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !StreamContext::initialized;
}

} // namespace ZegoTestEngine
