#pragma once

#include "cefwebview.h"

/*
 * The browser view for pages drawn under or inside translucent frames: like
 * every view an ordinary widget, and transparent where the page is once
 * SetTransparent turns that on.
 */
class CefWebViewOsr : public CefWebView
{
    Q_OBJECT

public:
    explicit CefWebViewOsr(QWidget *parent = nullptr);
};
