#include "webpagesupport.h"

#include "httpserver.h"
#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

QVariant evalInPage(CefWebAdapter *adapter, const QString &expression)
{
    QVariant value;
    bool answered = false;
    adapter->evalAsync(expression, [&](const QVariant &result) {
        value = result;
        answered = true;
    });
    // A call that closes the page's window gets no answer: waiting ends
    // with the page rather than at the time-out.
    const QPointer<CefWebAdapter> page(adapter);
    if (!QTest::qWaitFor([&] { return answered || !page; }, 60000))
        qWarning("evalInPage: no answer from the page");
    return value;
}

namespace {

QList<qint64> childProcessesOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint64> children;
    if (!file.open(QIODevice::ReadOnly))
        return children;
    for (const QByteArray &child : file.readAll().split(' ')) {
        if (!child.trimmed().isEmpty())
            children.append(child.trimmed().toLongLong());
    }
    return children;
}

} // namespace

int rendererProcessCount()
{
    int count = 0;
    for (const qint64 child : childProcessesOf(QCoreApplication::applicationPid())) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(child));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains("--type=zygote"))
            count += childProcessesOf(child).size();
    }
    return count;
}

HttpServer::Response droppedConnection(const HttpServer::Request &)
{
    HttpServer::Response response;
    response.dropConnection = true;
    return response;
}

void serveCoursewarePage(HttpServer &server, const QString &path)
{
    static const char page[] = R"HTML(<!DOCTYPE html>
<html><head><title>Courseware</title></head><body><p id="slide">1</p><script>
(function () {
  var fixture = { current: 1, calls: [], messages: [], states: [], shown: [] };
  window.fixture = fixture;
  function show(page) {
    fixture.current = page;
    document.getElementById('slide').textContent = String(page);
    window.NBRDocJSSDK.notifyPageChanged(page, 2);
  }
  window.slidesCount = 5;
  // The page bar's turns step through the controller, which is never in a
  // transition here.
  function step(name, page) { fixture.calls.push(name); show(Math.min(Math.max(page, 1), window.slidesCount)); }
  window.playbackController = {
    gotoSlide: function (index) { fixture.calls.push('gotoSlide(' + index + ')'); show(index + 1); },
    playbackState: function () { return 'paused'; },
    gotoFirstSlide: function () { step('first', 1); },
    gotoPreviousStep: function () { step('previous', fixture.current - 1); },
    gotoNextStep: function () { step('next', fixture.current + 1); },
    gotoLastSlide: function () { step('last', window.slidesCount); }
  };
  window.gotoSlide = function (index, step) {
    fixture.calls.push('gotoSlide(' + index + ',' + step + ')');
    show(index + 1);
  };
  window.pageStepChanged = function (state) { fixture.states.push(state); };
  window.getJsStatusCmd = function () { return 'state-of-page-' + fixture.current; };
  // The bridge object is fixed; the page puts its own in its place.
  window.webAdapter = Object.assign({}, window.webAdapter, {
    WebPageShow: function () { fixture.shown.push('show'); },
    WebPageHide: function () { fixture.shown.push('hide'); }
  });
  window.onClassMessage = function (data) { fixture.messages.push(data); };
  window.NBRDocJSSDK.setMsgCallback('onClassMessage');
  window.nextPage = function () { show(fixture.current + 1); };
  window.send = function (msg, body, target) {
    if (target === undefined)
      window.NBRDocJSSDK.sendMessage(msg, body);
    else
      window.NBRDocJSSDK.sendMessageWithTarget(msg, body, target);
  };
})();
</script></body></html>
)HTML";
    server.route(path, 200, QByteArray(page), "text/html");
}
