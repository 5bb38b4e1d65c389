#include "recordadapter.h"

#include "clientcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordAdapter, "classdesk.adapter.record")

bool RecordAdapter::isPrivacyRecord()
{
    return ClientContext::clientContext
           && ClientContext::clientContext->getParameter(QStringLiteral("privacyRecordMac"))
                      == QLatin1String("1");
}

void RecordAdapter::initRecordAdapter()
{
    qCInfo(lcRecordAdapter) << "RecordAdapter::initRecordAdapter";
    if (!recorderSignal)
        recorderSignal = new RecordAdapterSignal;
}

void RecordAdapter::destroy()
{
    qCInfo(lcRecordAdapter) << "RecordAdapter::destroy";
    delete recorderSignal;
    recorderSignal = nullptr;
}
