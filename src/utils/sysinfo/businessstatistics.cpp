#include "businessstatistics.h"

#include "utils/mac/machelper.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QNetworkInterface>

Q_LOGGING_CATEGORY(lcBusinessData, "classdesk.sysinfo")

namespace {

const int kGuidBufferBytes = 33;

} // namespace

CBusinessDataHelper::CBusinessDataHelper(QObject *parent)
    : QObject(parent)
{}

uint CBusinessDataHelper::now() const
{
    return uint(QDateTime::currentSecsSinceEpoch());
}

QString CBusinessDataHelper::guid() const
{
    char buffer[kGuidBufferBytes] = {};
    if (!machelper::GetGuidA(buffer, kGuidBufferBytes)) {
        qCWarning(lcBusinessData) << "got an error when fetching guid";
        return QString();
    }
    return QString::fromUtf8(buffer);
}

QString CBusinessDataHelper::productVersion() const
{
    return getMyVersion();
}

QString CBusinessDataHelper::localIP() const
{
    return firstIPv4Address(QHostInfo::fromName(QHostInfo::localHostName()).addresses());
}

int CBusinessDataHelper::pcNetworkType() const
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (networkInterface.flags().testFlag(QNetworkInterface::IsRunning)
            && (isWirelessInterface(networkInterface.humanReadableName())
                || networkInterface.type() == QNetworkInterface::Wifi))
            return 2;
    }
    return 1;
}

QString CBusinessDataHelper::firstIPv4Address(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QString();
}

bool CBusinessDataHelper::isWirelessInterface(const QString &name)
{
    return name.contains(QLatin1String("WLAN"), Qt::CaseInsensitive)
           || name.contains(QString::fromUtf8("无线"));
}
