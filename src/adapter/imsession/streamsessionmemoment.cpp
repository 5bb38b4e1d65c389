#include "streamsessionmemoment.h"

#include "utils/utility.h"

void StreamSessionMemoment::reset()
{
    *this = StreamSessionMemoment();
}

void StreamSessionMemoment::deleteStreamDeviceStatus(const QString &streamUrl)
{
    // Only the keys of this very stream: "_s1_" followed by a type. A bare
    // prefix test would also take "s10"'s entries, or "s1_x"'s.
    const QString prefix = QLatin1Char('_') + streamUrl + QLatin1Char('_');
    for (auto it = ownDeviceStatus.begin(); it != ownDeviceStatus.end();) {
        if (it.key().startsWith(prefix) && isAllDigits(QStringView(it.key()).mid(prefix.size())))
            it = ownDeviceStatus.erase(it);
        else
            ++it;
    }
}

QString StreamSessionMemoment::deviceStatusKey(const QString &streamUrl, int streamType)
{
    return QLatin1Char('_') + streamUrl + QLatin1Char('_') + QString::number(streamType);
}
