#pragma once

#include "cefwebview.h"

class QSize;

/*
 * The off-screen-rendered browser view: a plain widget the page would be
 * painted into, so that it can sit under translucent frames. No browser
 * engine backs it in this build (see CefWebView).
 */
class CefWebViewOsr : public CefWebView
{
    Q_OBJECT

public:
    explicit CefWebViewOsr(QWidget *parent = nullptr);

    // The bridge bound by setup().
    CefApiAdapter *api_adapter() const { return boundAdapter(); }
    // Stops a load in progress; with no engine nothing is ever in progress.
    void stop() {}

Q_SIGNALS:
    // The page asks for another size.
    void sizeChanged(const QSize &size);
};
