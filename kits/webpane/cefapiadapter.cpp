#include "cefapiadapter.h"

CefApiAdapter::CefApiAdapter(QObject *parent)
    : QObject(parent)
{}

void CefApiAdapter::RegisterJsObject(const QString &name)
{
    m_jsObjectName = name;
}
