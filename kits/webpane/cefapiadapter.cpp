#include "cefapiadapter.h"

CefApiAdapter::CefApiAdapter(QObject *parent)
    : QObject(parent)
{}

void CefApiAdapter::RegisterJsObject(const QString &name)
{
    if (name.isEmpty() || m_jsObjectNames.contains(name))
        return;
    m_jsObjectNames.append(name);
    emit pageInterfaceChanged();
}

void CefApiAdapter::Register(const std::string &object,
                             const std::string &function,
                             Handler handler,
                             bool act)
{
    if (object.empty() || function.empty() || !handler)
        return;
    m_functions[QString::fromStdString(object)][QString::fromStdString(function)]
            = Function{std::move(handler), act};
    emit pageInterfaceChanged();
}

void CefApiAdapter::OnResponse(uint32_t id, const QVariant &value)
{
    Q_UNUSED(id)
    Q_UNUSED(value)
}

bool CefApiAdapter::acceptsCallerOrigin(const QUrl &origin) const
{
    Q_UNUSED(origin)
    return false;
}
