#include "clientcontext.h"

#include "model/classentry.h"
#include "model/runtimestate.h"

ClientContext *ClientContext::clientContext = nullptr;

ClientContext::ClientContext(QObject *parent)
    : QObject(parent)
    , runTimeState(new RunTimeState)
{}

ClientContext::~ClientContext()
{
    delete currentClass;
    delete runTimeState;
    if (clientContext == this)
        clientContext = nullptr;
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

QString ClientContext::getClientType() const
{
    return getParameter(QStringLiteral("clienttype"));
}
