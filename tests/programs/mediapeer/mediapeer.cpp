// mediapeer <server> <room> <pin> <token> <stream id> <colour #rrggbb> <tone Hz> [stamp]
//
// Publishes a generated picture of one colour (with "stamp": the moving
// test pattern, each picture carrying its capture time) and a tone, at
// 640x360 and 15 frames a second, and prints what
// the media core answers ("opened <code>", "published <code>"). Reads
// commands, one a line: "mute", "unmute", "camera off", "camera on".

#include <mediacore.h>

#include <QColor>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8 && args.size() != 9) {
        std::fprintf(stderr, "usage: mediapeer server room pin token stream colour tone [stamp]\n");
        return 2;
    }
    auto say = [](const QString &line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    MediaCore::Events events;
    events.opened = [say](MediaCore::Code code) {
        say(QStringLiteral("opened %1").arg(code));
    };
    events.published = [say](const QString &, MediaCore::Code code, const QString &) {
        say(QStringLiteral("published %1").arg(code));
    };
    MediaCore::Session session(events);
    MediaCore::CaptureSettings capture;
    capture.stampTime = args.size() == 9 && args.at(8) == QLatin1String("stamp");
    capture.generatedColour = capture.stampTime ? 0 : QColor(args.at(6)).rgb();
    capture.generatedToneHz = args.at(7).toInt();
    const QString streamId = args.at(5);
    session.open(QUrl(args.at(1)), args.at(2), args.at(3), args.at(4));
    session.publish(streamId, capture, {});

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256];
        const ssize_t size = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (size <= 0) {
            app.quit();
            return;
        }
        for (const QString &command :
             QString::fromUtf8(line, int(size)).split('\n', Qt::SkipEmptyParts)) {
            if (command == QLatin1String("mute") || command == QLatin1String("unmute"))
                capture.microphoneOn = command == QLatin1String("unmute");
            else if (command.startsWith(QLatin1String("camera ")))
                capture.cameraOn = command.endsWith(QLatin1String(" on"));
            session.updateCapture(streamId, capture);
            say(QStringLiteral("done %1").arg(command));
        }
    });
    return app.exec();
}
