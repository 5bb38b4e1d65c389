#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

class CefApiAdapter;

/*
 * Carries a page's calls to the bridge bound to its view. The page gets its
 * objects from script(), injected into every document at creation; each call
 * reaches the client through the page's prompt() hook, which answers at once
 * (the payload travels in prompt's default value, which has no length limit).
 * Inside the browser library only. GUI thread.
 */
class PageBridge : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        NotOurs,  // a prompt of the page's own: the browser's dialog shows
        Answered, // *answer is the call's value
        Refused,  // the page gets null
    };

    explicit PageBridge(QObject *parent = nullptr);

    void setAdapter(CefApiAdapter *adapter);
    CefApiAdapter *adapter() const { return m_adapter; }

    // The script that gives a document the bridge's objects.
    QString script() const;

    // A prompt() from a frame of frameOrigin in a page showing pageUrl.
    Outcome handlePrompt(const QUrl &frameOrigin,
                         const QUrl &pageUrl,
                         const QString &message,
                         const QString &payload,
                         QString *answer);

    // Drops acting calls not yet run (the page is going away).
    void dropPendingCalls() { m_pending.clear(); }

private:
    struct Call
    {
        QUrl origin;
        QString object;
        QString function;
        QVariantList args;
    };

    enum class Kind { None, Act, Answer };

    bool originAccepted(const QUrl &frameOrigin, const QUrl &pageUrl) const;
    Kind kindOf(const Call &call) const;
    // Runs call with the caller's origin set on the bridge; an answering
    // call's value goes to *answer. False when it was not handled.
    bool run(const Call &call, QString *answer);
    bool runSlot(const Call &call, QString *answer);
    void runPendingCalls();

    QPointer<CefApiAdapter> m_adapter;
    QList<Call> m_pending;
    bool m_runScheduled = false;
};
