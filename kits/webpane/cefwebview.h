#pragma once

#include "cefapiadapter.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class PageBridge;
class QCloseEvent;
class QShowEvent;
class QWebEnginePage;
class QWebEngineView;

/*
 * A browser view: an ordinary (non-native) widget showing one web page. The
 * browser behind it is made on the first load (or by createBrowser()); until
 * then url() is empty and no script can run.
 *
 * The bridge bound with setup() is what the page can call (see
 * CefApiAdapter); the view owns it. Scripts run in the page's own world, so
 * they see the page's globals.
 *
 * Closing follows the browser's protocol: close(), a close event or the
 * page's window.close() makes is_closing() true at once; the close completes
 * on a later turn of the event loop, when the view hides and emits
 * closeWindow(). A hosting window refuses its own close until is_closing().
 *
 * Nothing that may carry a token (addresses, scripts, call payloads) is
 * logged. Signals and answers arrive on the GUI thread.
 */
class CefWebView : public QWidget
{
    Q_OBJECT

public:
    // The view's picture of the page as it stood when the print was asked,
    // whether the print and the picture were made, and the receiver given
    // with the print (null once it is gone).
    using PdfPrintCallback
            = std::function<void(const QImage &image, bool ok, QPointer<QObject> receiver)>;

    explicit CefWebView(QWidget *parent = nullptr);
    ~CefWebView() override;

    CefApiAdapter *api_adapter() const { return m_adapter; }
    // A guarded handle on the bridge: null once the bridge is gone.
    QPointer<CefApiAdapter> api_adapter_shared() const { return m_adapter; }
    bool is_closing() const { return m_closing; }
    // Runs script (the title bar's) in every page loaded from now on, once
    // per document, when the document is ready; false takes it away.
    void set_inject_title_bar(bool inject, const std::string &script);
    // Whether the page's transparent parts show what lies beneath the view.
    void setTransparent(bool transparent);
    bool isTransparent() const { return m_transparent; }
    // Starts closing; completes later with closeWindow().
    void close();
    // For a page that is loaded before anyone looks at it: until the view is
    // next shown, a page that loaded well while the view is hidden lets its
    // renderer process go. The page keeps its address and loads again from
    // it when the view is shown, reloaded or given another page; meanwhile
    // no script runs in it (executeJavaScript drops the script, evalAsync
    // answers null on a later turn). Once shown, the page keeps running
    // whatever follows; a view shown now is left alone.
    void releaseUntilShown();
    // Whether the page has let its renderer go (see releaseUntilShown).
    bool isPageReleased() const;
    // The class names of the windows that hold a page now, one per page.
    static QStringList windowsWithPages();

public Q_SLOTS:
    // Binds the page bridge; the view owns it from now on.
    virtual void setup(CefApiAdapter *adapter);
    virtual void load(const QString &url);
    // Runs script in the page without waiting for a value.
    virtual void executeJavaScript(const QString &script);
    virtual void eval(const QString &script);
    // Runs script in the page; its value goes to the bridge's OnResponse
    // with the id returned. 0 when no page exists or no bridge is bound.
    virtual uint32_t evalAsync(const QString &script);
    virtual void stop();
    // The page's address; empty before any load.
    virtual QString url() const;
    virtual void reload();
    // While enabled, the view takes the size of the page's content, kept
    // between minimum and maximum, and emits sizeChanged.
    virtual void setAutoResizeEnabled(bool enabled, const QSize &minimum, const QSize &maximum);
    // Shows html as the page at address url (relative links and the
    // page's origin follow url).
    virtual void loadString(const QString &html, const QString &url);
    // Writes the page as a PDF file at filePath; pdfPrinted tells the end.
    virtual void printToPDF(const QString &filePath);
    // Writes the page as a PDF file of one width x height pixel page at
    // filePath (A4 when either is not positive), then calls callback, on
    // the GUI thread, with the picture taken now; a view without a page
    // calls back with false on a later turn. The browser prints one file at
    // a time: a print asked meanwhile waits for its turn.
    virtual void printToPDF(const QString &filePath,
                            int width,
                            int height,
                            PdfPrintCallback callback,
                            QPointer<QObject> receiver);
    // A mouse click at (x, y) of the view: the element there gets it.
    virtual void clickPos(int x, int y);
    // Makes the browser now rather than at the first load.
    virtual void createBrowser();

Q_SIGNALS:
    void loadStarted();
    void urlChanged(const QString &url);
    void loadProgress(int percent);
    // The document's own title; the address the browser shows while a page
    // has none is not reported.
    void titleChanged(const QString &title);
    void loadFinished(bool ok);
    // The page asked to close its window, or the view finished closing.
    void closeWindow();
    // Auto-resize gave the view this size.
    void sizeChanged(const QSize &size);
    void pdfPrinted(const QString &filePath, bool ok);
    // Follows every print, after its callback.
    void pdfPrintFinished();

protected:
    CefApiAdapter *boundAdapter() const { return m_adapter; }
    // Derived windows call this from theirs: a close waits for the browser.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Page;

    void installBridgeScript();
    void installTitleBarScript();
    void applyBackground();
    void applyAutoResize();
    void completeClose();
    void releaseIfUnseen();
    void startPdfPrint();
    void onPdfPrinted(const QString &filePath, bool ok);

    struct PdfPrintJob
    {
        QString filePath;
        int width = 0;
        int height = 0;
        QImage image;
        PdfPrintCallback callback;
        QPointer<QObject> receiver;
    };

    QPointer<CefApiAdapter> m_adapter;
    QWebEngineView *m_browser = nullptr;
    Page *m_page = nullptr;
    PageBridge *m_bridge = nullptr;
    std::string m_titleBarScript;
    bool m_injectTitleBar = false;
    bool m_transparent = false;
    bool m_autoResize = false;
    QSize m_autoResizeMinimum;
    QSize m_autoResizeMaximum;
    uint32_t m_lastRequestId = 0;
    QList<PdfPrintJob> m_pdfPrintJobs;
    bool m_closing = false;
    bool m_releaseUntilShown = false;
    // The last load finished well and no other has started since.
    bool m_pageLoaded = false;
};

// A browser view transparent or opaque; other widgets are left alone.
void SetTransparent(QWidget *view, bool transparent);
