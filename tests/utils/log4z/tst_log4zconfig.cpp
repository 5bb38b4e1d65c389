#include "log4ztesthelpers.h"
#include "testenvironment.h"
#include "utils/log4z/logermanager.h"

#include <QtTest>

using namespace zsummer::log4z;
using namespace Log4zTest;

namespace {

QString describe(const LoggerConfig &section)
{
    return QStringList{"key=" + QString::fromStdString(section.key),
                       "name=" + QString::fromStdString(section.name),
                       "path=" + QString::fromStdString(section.path),
                       "level=" + QString::number(section.level),
                       "display=" + QString::number(section.display),
                       "outfile=" + QString::number(section.outfile),
                       "monthdir=" + QString::number(section.monthdir),
                       "fileline=" + QString::number(section.fileline),
                       "enable=" + QString::number(section.enable),
                       "limitsize=" + QString::number(section.limitsize),
                       "reserve=" + QString::number(section.reserve)}
            .join(' ');
}

const QString kDefaults = QStringLiteral("path=./log/ level=1 display=1 outfile=1 monthdir=0 "
                                         "fileline=1 enable=1 limitsize=100 reserve=0");

QString withDefaults(const QString &key, const QString &changed = QString())
{
    QStringList fields = ("key=" + key + " name=" + key + ' ' + kDefaults).split(' ');
    for (const QString &field : changed.split(' ', Qt::SkipEmptyParts)) {
        const QString name = field.section('=', 0, 0) + '=';
        for (QString &existing : fields) {
            if (existing.startsWith(name))
                existing = field;
        }
    }
    return fields.join(' ');
}

} // namespace

class tst_Log4zConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void parse_data();
    void parse();
    void warnings_data();
    void warnings();
    void appliesToLoggers();
    void sameTextTwiceIsNoOp();
    void configFile();
    void autoUpdate();
};

void tst_Log4zConfig::init()
{
    setLocalTime(at("2026-12-15 17:20:05.041"));
}

void tst_Log4zConfig::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("expected");

    QTest::newRow("defaults") << QByteArray("[Net]") << "Net" << withDefaults("Net");
    QTest::newRow("[ main ]") << QByteArray("[ main ]") << "Main" << withDefaults("Main");
    QTest::newRow("[MAIN]") << QByteArray("[MAIN]") << "Main" << withDefaults("Main");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Net]\r\nname = engine") << "Net"
                                     << withDefaults("Net", "name=engine");
    QTest::newRow("Level = WARNING")
            << QByteArray("[Main]\nLevel = WARNING") << "Main" << withDefaults("Main", "level=3");
    QTest::newRow("level = all") << QByteArray("[Main]\nlevel = all") << "Main"
                                 << withDefaults("Main", "level=0");
    QTest::newRow("level = verbose") << QByteArray("[Main]\nlevel=fatal\nlevel = verbose") << "Main"
                                     << withDefaults("Main", "level=6");
    QTest::newRow("display = no") << QByteArray("[Main]\ndisplay = no") << "Main"
                                  << withDefaults("Main", "display=1");
    QTest::newRow("display = FALSE")
            << QByteArray("[Main]\ndisplay = FALSE") << "Main" << withDefaults("Main", "display=0");
    QTest::newRow("enable = 0") << QByteArray("[Main]\r\n\tenable = 0 \r\n") << "Main"
                                << withDefaults("Main", "enable=0");
    QTest::newRow("limitsize = abc") << QByteArray("[Main]\nlimitsize = abc") << "Main"
                                     << withDefaults("Main", "limitsize=0");
    QTest::newRow("limitsize = 50MB") << QByteArray("[Main]\nlimitsize = 50MB") << "Main"
                                      << withDefaults("Main", "limitsize=50");
    QTest::newRow("path keeps its case") << QByteArray("[Main]\npath = ./Logs/") << "Main"
                                         << withDefaults("Main", "path=./Logs/");
    QTest::newRow("comments, unknown keys, no value")
            << QByteArray("# level = error\n[Main]\n#level=error\ncolour = red\nlevel\n") << "Main"
            << withDefaults("Main");
    QTest::newRow("the main logger example")
            << QByteArray("[Main]\npath = ./sdklog/\nlevel = info\ndisplay = false\n"
                          "limitsize = 50\nmonthdir = true\nreserve = 604800\n")
            << "Main"
            << withDefaults("Main",
                            "path=./sdklog/ level=2 display=0 limitsize=50 monthdir=1 "
                            "reserve=604800");
    QTest::newRow("a repeated section goes on")
            << QByteArray("[Net]\nlevel=error\n[Main]\n[Net]\ndisplay=false") << "Net"
            << withDefaults("Net", "level=4 display=0");
}

void tst_Log4zConfig::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, expected);

    StdoutCapture quiet;
    const auto sections = parseLogConfig(text.toStdString());
    quiet.finish();
    const auto found = sections.find(section.toStdString());
    QVERIFY(found != sections.end());
    QCOMPARE(describe(found->second), expected);
}

void tst_Log4zConfig::warnings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("console");

    QTest::newRow("attribute before any section")
            << QByteArray("path=./x/\n[Main]")
            << QByteArray("log4z configure warning: not found current logger name:[] at line:1, "
                          "key=path, value=./x/ \r\n");
    // Carriage return and line feed each end a line.
    QTest::newRow("duplicate section")
            << QByteArray("[Main]\r\n[Net]\r\n[ main ]")
            << QByteArray("log4z configure warning: duplicate logger key:[Main] at line: 5 \r\n");
    QTest::newRow("clean text") << QByteArray("[Main]\nlevel=info\n") << QByteArray();
}

void tst_Log4zConfig::warnings()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, console);

    StdoutCapture capture;
    parseLogConfig(text.toStdString());
    QCOMPARE(capture.finish(), console);
}

void tst_Log4zConfig::appliesToLoggers()
{
    const QString folder = TestEnvironment::freshDir("applies");
    LogerManager manager(&Log4zTest::clock);
    const QByteArray text = "[Main]\npath = " + folder.toUtf8()
                            + "\nlevel = warn\ndisplay = false\n"
                              "[Net]\nname = engine\ndisplay = false\noutfile = false\n";
    QVERIFY(manager.configFromString(text.constData()));
    QCOMPARE(manager.findLogger("Net"), 1);
    QCOMPARE(manager.getStatusActiveLoggers(), 2u);

    // The writer's start lines show each logger's attributes.
    QVERIFY(startAndWait(manager));
    QVERIFY(manager.stop());
    const QList<QByteArray> lines = readLines(folder + '/' + fileName("Main", "202612151720", 0));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].contains(" logger id=0 key=Main name=Main path=" + folder.toUtf8()
                               + "/ level=3 display=false "),
             lines[1]);
    QVERIFY2(lines[2].contains(
                     " logger id=1 key=Net name=engine path=./log/ level=1 display=false "),
             lines[2]);
}

void tst_Log4zConfig::sameTextTwiceIsNoOp()
{
    LogerManager manager(&Log4zTest::clock);
    const char *text = "[Main]\nenable = false\n";
    QVERIFY(manager.configFromString(text));
    QVERIFY(!manager.isLoggerEnable(0));
    manager.enableLogger(0, true);
    QVERIFY(manager.configFromString(text));
    QVERIFY(manager.isLoggerEnable(0)); // the same text is not applied again
    QVERIFY(manager.configFromString("[Main]\nenable = 0\n"));
    QVERIFY(!manager.isLoggerEnable(0));
    QVERIFY(manager.configFromString(""));
    QVERIFY(manager.configFromString(nullptr));
}

void tst_Log4zConfig::configFile()
{
    const QString folder = TestEnvironment::freshDir("configfile");
    const QByteArray missing = (folder + "/missing.cfg").toUtf8();
    const QByteArray other = (folder + "/other.cfg").toUtf8();
    const QByteArray banner = " !!! !!! !!! !!!\r\n";
    {
        LogerManager manager(&Log4zTest::clock);
        StdoutCapture capture;
        const bool updatedWithoutFile = manager.updateConfig();
        const bool loadedMissing = manager.config(missing.constData());
        const QByteArray afterMissing = capture.finish();
        QVERIFY(!updatedWithoutFile);
        QVERIFY(!loadedMissing);
        QCOMPARE(afterMissing,
                 banner + " !!! !!! log4z load config file error. filename=" + missing
                         + "  !!! !!! \r\n" + banner);

        StdoutCapture second;
        const bool loadedAgain = manager.config(other.constData());
        QVERIFY(!loadedAgain);
        QCOMPARE(second.finish(),
                 banner
                         + " !!! !!! log4z configure error: too many calls to Config. the old "
                           "config file="
                         + missing + ",  the new config file=" + other + " !!! !!! \r\n" + banner);
    }

    // A re-read applies to the loggers there are and creates none.
    LogerManager manager(&Log4zTest::clock);
    const QString file = TestEnvironment::writeFile(folder + "/log4z.cfg", "[Main]\n[Net]\n");
    QVERIFY(manager.config(file.toUtf8().constData()));
    QCOMPARE(manager.findLogger("Net"), 1);
    // The text ends at the first zero byte.
    static const char reread[] = "[Main]\n[Net]\nenable = false\n[Media]\0[Ignored]";
    TestEnvironment::writeFile(file, QByteArray(reread, sizeof reread - 1));
    QVERIFY(manager.updateConfig());
    QVERIFY(!manager.isLoggerEnable(1));
    QCOMPARE(manager.findLogger("Media"), -1);
    QCOMPARE(manager.findLogger("Ignored"), -1);
}

void tst_Log4zConfig::autoUpdate()
{
    const QString folder = TestEnvironment::freshDir("autoupdate");
    const QString file = TestEnvironment::writeFile(
            folder + "/log4z.cfg", "[Main]\npath = " + folder.toUtf8() + "\ndisplay = false\n");
    LogerManager manager(&Log4zTest::clock);
    QVERIFY(manager.config(file.toUtf8().constData()));
    QVERIFY(manager.setAutoUpdate(1));
    QVERIFY(startAndWait(manager));
    QVERIFY(manager.prePushLog(0, LOG_LEVEL_INFO));

    TestEnvironment::writeFile(
            file, "[Main]\npath = " + folder.toUtf8() + "\ndisplay = false\nlevel = error\n");
    advanceSeconds(2); // the writer re-reads once the interval has passed on its clock
    QTRY_VERIFY(!manager.prePushLog(0, LOG_LEVEL_INFO));
    QVERIFY(manager.prePushLog(0, LOG_LEVEL_ERROR));
    QVERIFY(manager.stop());
}

QTEST_GUILESS_MAIN(tst_Log4zConfig)
#include "tst_log4zconfig.moc"
