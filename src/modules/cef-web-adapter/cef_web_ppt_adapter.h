#pragma once

#include "adapter/docadapter/slideadapter.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"

#include <QPointer>
#include <QSharedPointer>

class WebSlideJsApi;

/*
 * The player of a web courseware page (also PDF and Word pages served as web
 * courseware): the page in a browser view inside the document's frame, with
 * the courseware bridge (CefNBRDocJSSDK) the page talks through. The page is
 * loaded by the open, with the role of the user added to its address
 * ("type=thum" for a teacher, "role=student" for everybody else).
 *
 * It tells the page when it is shown or hidden, hands it the others'
 * document messages and interaction states, and passes on the page's own
 * interaction states to everyone. How the page is asked where it stands and
 * turned belongs to the asynchronous player (CefWebPPTAdapterAsync), the only
 * kind the system makes. GUI thread.
 */
class CefWebPPTAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    CefWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type = DocType::WebPPT);
    ~CefWebPPTAdapter() override;

    // Makes the view and the bridge and loads the page; false for an empty
    // address, and for a second open while the view lives.
    bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls) override;
    void show() override;
    void hide() override;
    void close() override;
    bool setJsPenetrateCmd(const QString &command) override;
    // By the slide type the page reports, compared exactly; a type the
    // table does not know leaves the adapter's own.
    int getDocType() const override;
    static int docTypeOfSlideType(const QString &slideType, int typeId);

    // The address as loaded, with the role parameter.
    QString getOpenFinalDocUrl() const override { return m_openFinalDocUrl; }
    bool IsloadCompleted() const { return m_loadCompleted; }
    // Runs window.webAdapter.WebPageShow() or WebPageHide() in the page.
    void notifyWebPageShow(bool shown);
    // A docSendMessage for this courseware: msg and the body's JSON text.
    void onDocSendMessage(const QString &msg, const QString &body);
    // The bridge while the view lives; null otherwise.
    CefNBRDocJSSDK *pageBridge() const { return m_bridge.data(); }

Q_SIGNALS:
    // The page's own title.
    void signal_onTitleChanged(QString title);

protected:
    QWidget *createView(QWidget *host) override;
    // The page finished loading.
    virtual void onloadFinished() {}
    // The page moved to page (from 1) and its first step, or to a step.
    virtual void slot_pageChanged(int page, int stepCount)
    {
        Q_UNUSED(page)
        Q_UNUSED(stepCount)
    }
    virtual void slot_stepChanged(int page, int step)
    {
        Q_UNUSED(page)
        Q_UNUSED(step)
    }
    static bool currentUserIsTeacher();

    QPointer<CefNBRDocJSSDK> m_bridge;
    QSharedPointer<WebSlideJsApi> m_slideJsApi;
    bool m_loadCompleted = false;

private:
    void slot_jspenetratecmd(int pageId, int stepId, const QString &command);

    QString m_openFinalDocUrl;
};
