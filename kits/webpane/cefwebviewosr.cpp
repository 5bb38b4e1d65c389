#include "cefwebviewosr.h"

CefWebViewOsr::CefWebViewOsr(QWidget *parent)
    : CefWebView(parent)
{}
