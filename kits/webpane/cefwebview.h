#pragma once

#include "cefapiadapter.h"

#include <QPointer>
#include <QWidget>

/*
 * A browser view. No browser engine backs it in this build: every load is
 * reported as failed and scripts are not run, so that callers take their
 * failure paths instead of waiting for a page that never comes.
 *
 * Closing follows the browser's protocol: close() makes is_closing() true at
 * once and completes on a later turn of the event loop, when the view hides
 * and emits closeWindow(); a hosting window refuses its own close until then.
 * Signals arrive on the GUI thread.
 */
class CefWebView : public QWidget
{
    Q_OBJECT

public:
    explicit CefWebView(QWidget *parent = nullptr);

    // Binds the page bridge; the view does not own it.
    void setup(CefApiAdapter *adapter);
    void load(const QString &url);
    // Runs script in the page without waiting for a result.
    void executeJavaScript(const QString &script);
    bool is_closing() const { return m_closing; }
    // Starts closing; completes later with closeWindow().
    void close();

Q_SIGNALS:
    void titleChanged(const QString &title);
    void urlChanged(const QString &url);
    void loadFinished(bool ok);
    void closeWindow();

protected:
    CefApiAdapter *boundAdapter() const { return m_adapter; }

private:
    void completeClose();

    QPointer<CefApiAdapter> m_adapter;
    bool m_closing = false;
};
