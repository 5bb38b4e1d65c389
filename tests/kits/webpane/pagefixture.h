#pragma once

#include <cefapiadapter.h>

#include <QList>
#include <QUrl>
#include <QVariant>

class CefWebView;

// The browser's hooks must be in place before QTEST_MAIN makes the
// application object: a test names this in a static initializer.
int registerBrowserForTest();

/*
 * A page bridge that records what the page does with it: acting calls with
 * their arguments, answers to evalAsync, and the origins it was called from.
 */
class RecordingBridge : public CefApiAdapter
{
    Q_OBJECT

public:
    struct Response
    {
        uint32_t id = 0;
        QVariant value;
        bool onGuiThread = false;
    };

    QList<QVariantList> records;
    QList<Response> responses;
    int untaggedCalls = 0;
    QUrl acceptedOrigin;

    void OnResponse(uint32_t id, const QVariant &value) override;

public Q_SLOTS:
    JS_API void record(int number, const QString &text, bool flag, const QVariantMap &object);
    JS_API_SYNC QString echo(const QString &text) { return text; }
    JS_API_SYNC QString recordCount() { return QString::number(records.size()); }
    JS_API_SYNC QString caller() { return callerOrigin().toString(); }
    void untagged() { ++untaggedCalls; }

Q_SIGNALS:
    void responded();

protected:
    bool acceptsCallerOrigin(const QUrl &origin) const override { return origin == acceptedOrigin; }
};

// The value of expression in the page of view, whose bridge is bridge, read
// through evalAsync; invalid when none came in time.
QVariant evaluate(CefWebView *view, RecordingBridge *bridge, const QString &expression);

// An HTML page whose body is body, with title.
QByteArray htmlPage(const QString &title, const QString &body);
