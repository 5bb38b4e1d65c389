#include "recordadapter.h"

#include "clientcontext.h"

bool RecordAdapter::isPrivacyRecord()
{
    return ClientContext::clientContext
           && ClientContext::clientContext->getParameter(QStringLiteral("privacyRecordMac"))
                      == QLatin1String("1");
}

RecordSignal *RecordAdapter::getRecordSignal()
{
    // Listeners connect at any time and outlive every recorder: the object
    // lives as long as the application.
    static RecordSignal signal;
    return &signal;
}
