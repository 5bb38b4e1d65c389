// The floors of bench_exit: the least a Qt program of the client's kind does
// between SIGTERM and its exit. "widgets" shows one window; "webview URL"
// shows a web view with the page loaded. Both end on SIGTERM as the client
// does (the signal written to a socket the event loop reads, then quit), and
// print "ready" once shown (and loaded).

#include <QApplication>
#include <QSocketNotifier>
#include <QWebEngineView>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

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

} // namespace

int main(int argc, char **argv)
{
    const bool webView = argc > 2 && std::strcmp(argv[1], "webview") == 0;
    if (webView)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    quitOnTerminationSignal(application);
    if (!webView) {
        QWidget window;
        window.resize(640, 480);
        window.show();
        sayReady();
        return application.exec();
    }
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [](bool) { sayReady(); });
    view.resize(1024, 768);
    view.load(QUrl(QString::fromLocal8Bit(argv[2])));
    view.show();
    return application.exec();
}
