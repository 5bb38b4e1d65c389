#pragma once

#include "view/common/framebase.h"
#include "view/common/ninepatch.h"

#include <QFrame>
#include <QPointer>

class CefSignInWebAdapter;
class CefWebViewOsr;
class QCloseEvent;
class QToolButton;

/*
 * The transparent strip over the top of the sign-in page: the window is
 * dragged by it, and it holds the close button. GUI thread.
 */
class dragHeadbarSignIn : public QFrame
{
    Q_OBJECT

public:
    dragHeadbarSignIn();

    void setCloseBtnVisible(bool visible);
    QToolButton *closeButton() const { return m_closeButton; }

public Q_SLOTS:
    void onClose();

Q_SIGNALS:
    void signal_close();
    // Where the window's top-left corner would go: the global cursor
    // position less the press position in the strip.
    void signal_move(const QPoint &topLeft);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QToolButton *m_closeButton = nullptr;
    bool m_dragging = false;
    QPoint m_pressPos;
};

/*
 * The teacher's sign-in window: the sign-in page in a frameless tool window
 * over the class room, dragged by the strip over its top and kept inside the
 * class board's content area. The page starts and finishes the sign-in in
 * the class, with the key its bridge fetched; starting grows the window to
 * the page's 700 x 500. The window closes itself when the page or its close
 * button closes it or the class room asks every sign-in window to close,
 * announcing it, and deletes itself once the browser let it close.
 * GUI thread.
 */
class SignInView : public FrameBase
{
    Q_OBJECT

public:
    explicit SignInView(QWidget *parent);

    // Builds the window of width x height with the page's browser view, its
    // bridge and the strip; once.
    void setupView(int width, int height);
    // Opens url once the bridge has a sign-in key ready for the page.
    void openUrl(const QString &url);
    // The sign-in duration in seconds (see the bridge); 10 without a bridge.
    int getDuration() const;
    bool isShowing() const { return m_showing; }

    CefWebViewOsr *webView() const { return m_webView; }
    CefSignInWebAdapter *webAdapter() const;
    dragHeadbarSignIn *header() const { return m_header; }
    // The key of the sign-in last started or finished.
    QString signId() const { return m_signId; }

public Q_SLOTS:
    void slot_startSignIn(int duration);
    void slot_startSignIn();
    void slot_startSignOut();
    void signal_closeSignIn();
    void slot_onClose();
    void slot_retry();
    void slot_setCloseBtnVisible(bool isShow);
    void slot_onMove(const QPoint &topLeft);
    void geometryChangeRequested(const QSize &size);

protected:
    // Keeps the strip as wide as the page.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    // A close waits for the browser to finish closing its page.
    void closeEvent(QCloseEvent *event) override;

private:
    // Loads the stored address now, or once the key being fetched came.
    void loadPage();
    // Takes the bridge's key; false when there is none.
    bool takeSignId();

    CefWebViewOsr *m_webView = nullptr;
    QPointer<CefSignInWebAdapter> m_webAdapter;
    QPointer<dragHeadbarSignIn> m_header;
    NinePatchBackground m_background;
    QString m_url;
    bool m_showing = false;
    bool m_loadWhenKeyReady = false;
    QString m_signId;
};
