// The floors of bench_exit: the least a Qt program of the client's kind does
// between SIGTERM and its exit. "widgets" shows one window; "webview PAGE
// [PAGE ...]" holds one web view, a window of its own, for each page, as the
// client holds its pages: a PAGE is an address shown, "hidden:ADDRESS" loaded
// and never shown, or "released:ADDRESS" loaded hidden and then let go of its
// renderer, as the client lets go a page nobody has seen. Both end on SIGTERM
// as the client does (the signal written to a socket the event loop reads,
// then quit), and print "ready" once shown (and every page loaded, and
// released where asked).

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int s_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[0], &byte, 1);
}

void quitOnTerminationSignal(QApplication &application)
{
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe);
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, &QApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void sayReady()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

enum class Held { Shown, Hidden, Released };

struct Page
{
    QUrl address;
    Held held = Held::Shown;
};

Page pageOf(const QString &argument)
{
    static const struct
    {
        const char *prefix;
        Held held;
    } kPrefixes[] = {{"hidden:", Held::Hidden}, {"released:", Held::Released}};
    for (const auto &prefix : kPrefixes) {
        const QLatin1String name(prefix.prefix);
        if (argument.startsWith(name))
            return {QUrl(argument.mid(name.size())), prefix.held};
    }
    return {QUrl(argument), Held::Shown};
}

// Counts the pages down to "ready": each once loaded, a released one once it
// let its renderer go.
class Readiness
{
public:
    explicit Readiness(int pages)
        : m_pending(pages)
    {}

    void pageDone()
    {
        if (--m_pending == 0)
            sayReady();
    }

private:
    int m_pending;
};

std::unique_ptr<QWebEngineView> viewFor(const Page &page, Readiness &readiness)
{
    auto view = std::make_unique<QWebEngineView>();
    QWebEnginePage *webPage = view->page();
    // Counted once: a released page loads again only when shown.
    QObject::connect(webPage,
                     &QWebEnginePage::loadFinished,
                     webPage,
                     [webPage, held = page.held, &readiness, counted = false](bool) mutable {
                         if (std::exchange(counted, true))
                             return;
                         if (held != Held::Released) {
                             readiness.pageDone();
                             return;
                         }
                         // After the turn, as the client lets it go.
                         QTimer::singleShot(0, webPage, [webPage, &readiness] {
                             webPage->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
                             readiness.pageDone();
                         });
                     });
    view->resize(1024, 768);
    view->load(page.address);
    if (page.held == Held::Shown)
        view->show();
    return view;
}

} // namespace

int main(int argc, char **argv)
{
    const bool webViews = argc > 2 && std::strcmp(argv[1], "webview") == 0;
    if (webViews)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    quitOnTerminationSignal(application);
    if (!webViews) {
        QWidget window;
        window.resize(640, 480);
        window.show();
        sayReady();
        return application.exec();
    }
    Readiness readiness(argc - 2);
    std::vector<std::unique_ptr<QWebEngineView>> views;
    for (int i = 2; i < argc; ++i)
        views.push_back(viewFor(pageOf(QString::fromLocal8Bit(argv[i])), readiness));
    return application.exec();
}
