#include "clientcontext.h"

#include "model/classentry.h"

ClientContext *ClientContext::clientContext = nullptr;

ClientContext::ClientContext(QObject *parent)
    : QObject(parent)
{}

ClientContext::~ClientContext()
{
    delete currentClass;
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
