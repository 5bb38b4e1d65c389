#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

/*
 * The page object ("webAdapter") of the cloud box, the page in which the
 * teacher browses and uploads documents. It tells its frame when the page
 * wants the box hidden and when the page is about to open the file chooser,
 * and keeps whether the box is expanded. A document the teacher picks is
 * announced to the class board for opening (with its backup addresses), and
 * uploads are announced and reported, through the notification hub.
 * GUI thread.
 */
class CefCloudboxWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    explicit CefCloudboxWebAdapter(CefWebView *view);

    // The document kind an uploaded file counts as, by its name's ending:
    // PDF (2), Word (12), web courseware (5) for anything else.
    static int uploadedDocType(const QString &fileName);

public Q_SLOTS:
    JS_API void beforeUploadFileSelecting();
    JS_API void showCloudbox() {}
    JS_API void hideCloudbox();
    JS_API void openOnlineDocument(QString docPath, QString docName);
    // backupDocPath: a JSON array of backup addresses, or a JSON object that
    // describes a new kind of document (handed on unread); empty for none.
    JS_API void
    openOnlineDocumentWithBackups(QString docPath, QString docName, QString backupDocPath);
    bool cloudboxExpanded() const { return m_expanded; }
    JS_API void expandCloudbox(bool expanded) { m_expanded = expanded; }
    JS_API void onBeforeUploadFile(QString docGUID);
    JS_API void onUploadFileResult(QString jsonInfo);

Q_SIGNALS:
    void signal_cloudboxShouldHide();
    void signal_beforeUploadFileSelecting();

private:
    bool m_expanded = false;
};
