// Round trips through the embedded browser's bridge, measured in the real
// browser: a page's synchronous call into the client, and a script the
// client runs in the page with evalAsync until its value comes back.
// Prints the median of each; run by hand (see README.md).

#include <cefapiadapter.h>
#include <cefmanager.h>
#include <cefwebview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kSamples = 2000;

class TimingBridge : public CefApiAdapter
{
public:
    std::vector<qint64> callTimesNs;
    std::vector<qint64> responseTimesNs;
    QElapsedTimer clock;

    void OnResponse(uint32_t, const QVariant &) override
    {
        responseTimesNs.push_back(clock.nsecsElapsed());
    }
};

double medianMs(std::vector<qint64> samplesNs)
{
    std::sort(samplesNs.begin(), samplesNs.end());
    return samplesNs.empty() ? 0.0 : samplesNs[samplesNs.size() / 2] / 1e6;
}

bool waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    RegisterBrowserApp();
    QApplication app(argc, argv);
    CefManager::instance()->Initialize(argc, argv);

    CefWebView view;
    auto *bridge = new TimingBridge;
    bridge->clock.start();
    view.setup(bridge);
    bridge->Register(
            "timing",
            "tick",
            [bridge](const QList<QVariant> &, std::string &result) {
                bridge->callTimesNs.push_back(bridge->clock.nsecsElapsed());
                result = "ok";
                return true;
            },
            false);
    bool loaded = false;
    QObject::connect(&view, &CefWebView::loadFinished, &view, [&loaded](bool ok) { loaded = ok; });
    view.loadString(QStringLiteral("<!DOCTYPE html><title>bench</title>"),
                    QStringLiteral("http://127.0.0.1/"));
    if (!waitFor([&] { return loaded; })) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }

    // Consecutive calls from one loop: the gap between two arrivals is one
    // whole round trip, page to client and back.
    view.executeJavaScript(
            QStringLiteral("for (var i = 0; i <= %1; ++i) timing.tick();").arg(kSamples));
    if (!waitFor([&] { return int(bridge->callTimesNs.size()) > kSamples; }))
        return 1;
    std::vector<qint64> callGaps;
    for (size_t i = 1; i < bridge->callTimesNs.size(); ++i)
        callGaps.push_back(bridge->callTimesNs[i] - bridge->callTimesNs[i - 1]);

    std::vector<qint64> evalTrips;
    for (int i = 0; i < kSamples / 4; ++i) {
        const qint64 sent = bridge->clock.nsecsElapsed();
        const size_t before = bridge->responseTimesNs.size();
        view.evalAsync(QStringLiteral("1 + 1"));
        if (!waitFor([&] { return bridge->responseTimesNs.size() > before; }))
            return 1;
        evalTrips.push_back(bridge->responseTimesNs.back() - sent);
    }

    std::printf("synchronous page call: median %.3f ms over %zu calls\n",
                medianMs(callGaps),
                callGaps.size());
    std::printf("evalAsync to OnResponse: median %.3f ms over %zu scripts\n",
                medianMs(evalTrips),
                evalTrips.size());
    CefManager::instance()->Shutdown();
    return 0;
}
