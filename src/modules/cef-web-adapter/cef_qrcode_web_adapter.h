#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QString>

#include <string>

/*
 * The bridge of the QR-code page through which a phone uploads a picture.
 * The page asks once, through webAdapter.requestCodeInfo(), who wants the
 * picture and for which class, and puts that in its QR code so that the
 * upload lands in the right place. The answer is computed afresh on every
 * call. GUI thread.
 */
class CefQRCodeWebadapter : public CefWebAdapter
{
    Q_OBJECT

public:
    CefQRCodeWebadapter(CefWebView *view, QString jsObjectName);

    // The feature that opened the page ("im", "exercises"); set by the owner
    // right after creating the bridge.
    void setProvider(const QString &provider) { m_provider = provider; }
    QString provider() const { return m_provider; }

public Q_SLOTS:
    // The Base64 of the compact JSON of the user, the class and the provider;
    // "" without a current user or class. The token goes only to a page of
    // the configured hosts (the QR-code page's own among them).
    QString requestCodeInfo();

private:
    bool requestCodeInfoApi(const QList<QVariant> &args, std::string &result);
    bool callerMayHaveToken() const;

    QString m_provider;
};
