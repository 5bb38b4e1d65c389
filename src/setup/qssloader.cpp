#include "qssloader.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQssLoader, "classdesk.setup.qss")

QString QSSLoader::loadQss(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcQssLoader).noquote() << "QSSLoader::loadQss: cannot open" << path;
        return QString();
    }
    QByteArray content = file.readAll();
    const int zero = content.indexOf('\0');
    if (zero >= 0)
        content.truncate(zero);
    return QString::fromUtf8(content);
}
