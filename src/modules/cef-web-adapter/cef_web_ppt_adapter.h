#pragma once

#include "adapter/docadapter/slideadapter.h"

/*
 * The player of a web courseware page (also PDF and Word pages served as web
 * courseware). The page itself is not loaded yet: telling it the page is
 * shown or hidden, and handing it a courseware message, only log.
 */
class CefWebPPTAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    CefWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type = DocType::WebPage)
        : SlideAdapter(docId, host, type)
    {}

    void notifyWebPageShow(bool shown);
    // A docSendMessage for this courseware: msg and the body's JSON text.
    void onDocSendMessage(const QString &msg, const QString &body);
};
