#pragma once

#include "view/common/basedragframe.h"

#include <QString>

class CefQRCodeWebadapter;
class CefWebViewOsr;

/*
 * The draggable frame with the QR-code page through which a phone uploads a
 * picture for a purpose ("im" the chat, "exercises" an answer photo). It
 * closes by itself once the upload for its own purpose has arrived, when the
 * page asks to, or by its close button. Like every drag frame it deletes
 * itself when closed; the close waits until its browser view is on its way
 * out. GUI thread.
 */
class QRCodeDisplayDialog : public BaseDragFrame
{
    Q_OBJECT

public:
    explicit QRCodeDisplayDialog(QWidget *parent);

    // Configures and shows the dialog for provider; called once after
    // construction. Without the page's address ("picQRCodeUrl"), a current
    // user or a current class the dialog stays hidden.
    void loadPage(const QString &provider);

    QString provider() const { return m_provider; }
    QString pageUrl() const { return m_url; }
    CefWebViewOsr *webView() const { return m_webView; }
    CefQRCodeWebadapter *webAdapter() const { return m_webAdapter; }

    // How long the page may take to load before the retry page shows.
    static constexpr int pageLoadTimeOutSeconds = 5;

protected:
    void setSelfDefineLayout(QFrame *content) override;
    void doAfterCloseBtnClicked() override {}
    virtual void initViewResetWebadapter();
    void closeEvent(QCloseEvent *event) override;

public Q_SLOTS:
    void slot_onUploadSuccess(QString provider);
    void slot_onWindowCloseRequested();
    // "screen": over the main window; "content": over the class board's
    // content frame; anything else: where it is.
    void slot_onRequestCenterWindow(const QString &where);
    void reload();

private:
    QString m_provider;
    QString m_url;
    // The frame's children, made once by setupView().
    CefWebViewOsr *m_webView = nullptr;
    CefQRCodeWebadapter *m_webAdapter = nullptr;
};
