#pragma once

#include <QFrame>

class CefWebView;
class QCloseEvent;

/*
 * The teacher's sign-in window: the sign-in web page in a frameless tool
 * window over the class room. The page runs the sign-in; the window closes
 * itself when the page closes it or the class room asks every sign-in window
 * to close. It deletes itself once closed.
 *
 * Built so far: the window, its page and the duration the page is given. The
 * page's start and end of the sign-in come with the in-class activities.
 * GUI thread.
 */
class SignInView : public QFrame
{
    Q_OBJECT

public:
    explicit SignInView(QWidget *parent);

    // Builds the page's browser view of w x h with its page adapter.
    void setupView(int w, int h);
    void openUrl(const QString &url);
    // The sign-in duration in seconds: the parameter "signinDuration" once
    // the page adapter exists (10 when it is empty, not a number or
    // negative), 10 before.
    int getDuration() const;

    CefWebView *webView() const { return m_webView; }

protected:
    // A close waits for the browser to finish closing its page.
    void closeEvent(QCloseEvent *event) override;

private:
    CefWebView *m_webView = nullptr;
};
