#include "reportutils.h"

#include <QCoreApplication>
#include <QThread>

namespace ns_report {

void runOnGuiThread(std::function<void()> work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

QString escapeQueryValue(const QString &value)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar character : value) {
        const ushort code = character.unicode();
        const bool unsafe = code < 0x20 || code == 0x7f || code == '&' || code == '#' || code == '+'
                            || code == '=';
        if (!unsafe) {
            escaped.append(character);
            continue;
        }
        escaped.append(QLatin1Char('%'));
        escaped.append(QLatin1Char(hexDigits[code >> 4]));
        escaped.append(QLatin1Char(hexDigits[code & 0xf]));
    }
    return escaped;
}

} // namespace ns_report
