#include "pagefixture.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

int registerBrowserForTest()
{
    RegisterBrowserApp();
    return 0;
}

void RecordingBridge::OnResponse(uint32_t id, const QVariant &value)
{
    responses.append({id, value, QThread::currentThread() == qApp->thread()});
    emit responded();
}

void RecordingBridge::record(int number, const QString &text, bool flag, const QVariantMap &object)
{
    records.append({number, text, flag, object});
}

QVariant evaluate(CefWebView *view, RecordingBridge *bridge, const QString &expression)
{
    const uint32_t id = view->evalAsync(expression);
    if (id == 0)
        return {};
    QSignalSpy responded(bridge, &RecordingBridge::responded);
    for (;;) {
        for (const RecordingBridge::Response &response : bridge->responses) {
            if (response.id == id)
                return response.value;
        }
        if (!responded.wait(30000))
            return {};
    }
}

QByteArray htmlPage(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body style=\"margin:0\">%2</body></html>")
            .arg(title, body)
            .toUtf8();
}
