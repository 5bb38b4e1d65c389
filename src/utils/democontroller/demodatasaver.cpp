#include "demodatasaver.h"

#include "clientcontext.h"
#include "maintest.h"
#include "model/user.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcDemoData, "classdesk.demo")

void DemoDataSaver::saveClassInfoIfSet(const QString &classJson)
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    if (!user || !isSwcOpenGenerateDemoData() || !user->isTeacher())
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
