#include "recordadapter.h"

#include "clientcontext.h"

bool RecordAdapter::isPrivacyRecord()
{
    return ClientContext::clientContext
           && ClientContext::clientContext->getParameter(QStringLiteral("privacyRecordMac"))
                      == QLatin1String("1");
}
