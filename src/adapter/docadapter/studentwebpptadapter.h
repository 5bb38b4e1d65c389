#pragma once

#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

// The student's copy of a web courseware page.
class StudentWebPPTAdapter : public CefWebPPTAdapterAsync
{
    Q_OBJECT

public:
    StudentWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type)
        : CefWebPPTAdapterAsync(docId, host, type)
    {}

Q_SIGNALS:
    void signal_gotopage(const QString &docId, int pageIndex, int stepIndex);
};
