#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QString>

/*
 * The bridge of the die page. The page names its roll function once it has
 * loaded (setCallback) and reports clicks on the die (userClick); the client
 * hands it the numbers to roll to. A number that comes before the page named
 * its function waits here (only the latest one). GUI thread.
 */
class CefDiceWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    CefDiceWebAdapter(CefWebView *view, QString jsObjectName);

    // Rolls the page's die to number, or keeps number until the page is ready.
    void setDiceNumber(int number);
    // Runs the page's roll function with number (1 to 6 only).
    void notifyDiceNumberToPage(int number);

    QString callbackName() const { return m_callbackName; }
    int cachedNumber() const { return m_cachedNumber; }

public Q_SLOTS:
    JS_API void setCallback(QString callbackName);
    // "animationstop": the die was at rest; "animationrunning": it rolled.
    JS_API void userClick(QString state);

Q_SIGNALS:
    // restart: a new number is wanted (the die was at rest).
    void signal_userClick(bool restart);

private:
    QString m_callbackName;
    int m_cachedNumber = 0;
};
