#include "demodatasaver.h"

#include "clientcontextaccess.h"
#include "demoswitches.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcDemoData, "classdesk.demo")

void DemoDataSaver::saveClassInfoIfSet(const QString &classJson)
{
    if (!isSwcOpenGenerateDemoData() || !appcontext::currentUserIsTeacher())
        return;
    QSaveFile file(getLocalFilePath(QStringLiteral("classentry.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(classJson.toUtf8()) < 0 || !file.commit())
        qCWarning(lcDemoData).noquote()
                << "DemoDataSaver: the class record was not written:" << file.errorString();
}

QString DemoDataSaver::getClassInfoIfSet()
{
    if (!isSwcOpenGenerateDemoData())
        return QString();
    QFile file(getLocalFilePath(QStringLiteral("classentry.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString DemoDataSaver::getLocalFilePath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}
