#include "clientcontext.h"

#include "adapter/defaultbusinessservice.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"

ClientContext *ClientContext::clientContext = nullptr;

ClientContext::ClientContext(QObject *parent)
    : QObject(parent)
    , runTimeState(new RunTimeState)
{}

ClientContext::~ClientContext()
{
    if (clientContext == this)
        clientContext = nullptr;
    delete currentClass;
    delete classController;
    delete businessService;
    delete runTimeState;
}

QString ClientContext::getParameter(const QString &key) const
{
    return m_parameters.value(key);
}

void ClientContext::setParameter(const QString &key, const QString &value)
{
    m_parameters.insert(key, value);
}

QString ClientContext::getLanguage() const
{
    const QString language = getParameter(QStringLiteral("language"));
    return language.isEmpty() ? QStringLiteral("ch") : language;
}

void ClientContext::setAppModeByScenario(const QString &scenario)
{
    static const QHash<QString, int> modes = {
            {QStringLiteral("1vsN"), 2},
            {QStringLiteral("3"), 2},
            {QStringLiteral("smallClass"), 4},
            {QStringLiteral("7"), 4},
            {QStringLiteral("largeClass"), 3},
            {QStringLiteral("1"), 3},
            {QStringLiteral("2"), 3},
            {QStringLiteral("largeGroupClass"), 4},
            {QStringLiteral("9"), 4},
            {QStringLiteral("IBL"), 1000},
    };
    appMode = modes.value(scenario, 1);
}

bool ClientContext::needRecordPodiumOrMikeNumber() const
{
    return currentUser && currentUser->isTeacher() && appMode == 4;
}
