#include "httpserver.h"
#include "staticsite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>

#include <cstdio>

namespace {

// The port of a listen address on the loopback host ("http://127.0.0.1:18081"),
// 0 when the address names another host or no port.
quint16 loopbackPort(const QString &address)
{
    const QUrl url(address);
    if (url.scheme() != QLatin1String("http") || url.port() <= 0)
        return 0;
    const QString host = url.host();
    if (host != QLatin1String("localhost") && !QHostAddress(host).isLoopback())
        return 0;
    return quint16(url.port());
}

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("loaclwebserver"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rootOption(
            QStringLiteral("d"), QStringLiteral("The folder to serve."), QStringLiteral("folder"));
    const QCommandLineOption listenOption(QStringLiteral("l"),
                                          QStringLiteral("The address to listen on, on the "
                                                         "loopback host."),
                                          QStringLiteral("url"),
                                          QStringLiteral("http://127.0.0.1:18081"));
    parser.addOption(rootOption);
    parser.addOption(listenOption);
    parser.process(app);

    const StaticSite site(parser.value(rootOption));
    if (!site.isValid()) {
        say(QStringLiteral("no such folder: ") + parser.value(rootOption));
        return 2;
    }
    const quint16 port = loopbackPort(parser.value(listenOption));
    if (port == 0) {
        say(QStringLiteral("not a loopback listen address: ") + parser.value(listenOption));
        return 2;
    }
    HttpServer server;
    server.setRecording(false);
    server.setFallback(
            [&site](const HttpServer::Request &request) { return site.answer(request); });
    // The HTTP server binds 127.0.0.1 only, whichever loopback name was given.
    if (!server.listen(port)) {
        say(QStringLiteral("cannot listen on port %1 (in use?)").arg(port));
        return 3;
    }
    say(QStringLiteral("serving on %1").arg(server.url().toString()));
    return QCoreApplication::exec();
}
