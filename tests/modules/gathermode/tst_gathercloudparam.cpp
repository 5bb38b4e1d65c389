#include "classtoolroom.h"

#include "clientcontext.h"
#include "modules/gathermode/gathercloudparam.h"

#include <QtTest>

#include <memory>

namespace {

// Two equal tracks, one without a name and an element that is no object.
const char kThreeTracks[]
        = R"({"gatherMusicList":[{"name":"Spring","url":"https://m.test/1.mp3"},{"name":"Spring","url":"https://m.test/1.mp3"},{"url":"https://m.test/3.mp3"},7]})";

using Parameters = QMap<QString, QString>;

QStringList tracksOf(const GatherCloudParam &param)
{
    QStringList tracks;
    for (const MusicPlayNode &node : param.musicList())
        tracks << QStringLiteral("%1 %2 %3").arg(node.index).arg(node.name, node.url);
    return tracks;
}

} // namespace

// What gather mode takes from the class's cloud configuration, for a teacher
// and a student, loaded once and again after a reset.
class tst_GatherCloudParam : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void teacherLoads_data();
    void teacherLoads();
    void studentKeepsDefaults();
    void loadsOnceUntilReset();

private:
    void setParameters(const Parameters &parameters);

    std::unique_ptr<ClassToolRoom> m_room;
};

void tst_GatherCloudParam::init()
{
    m_room = std::make_unique<ClassToolRoom>();
}

void tst_GatherCloudParam::cleanup()
{
    m_room.reset();
}

void tst_GatherCloudParam::setParameters(const Parameters &parameters)
{
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        m_room->context()->setParameter(it.key(), it.value());
}

void tst_GatherCloudParam::teacherLoads_data()
{
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<QStringList>("tracks");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<bool>("loaded");

    const QStringList three{"0 Spring https://m.test/1.mp3",
                            "1 Spring https://m.test/1.mp3",
                            "2  https://m.test/3.mp3",
                            "3  "};
    QTest::newRow("everything set") << Parameters{{"origiCloudParamStr", kThreeTracks},
                                                  {"gatherCaptureBitrate", "120000"},
                                                  {"gatherCaptureFps", "15"},
                                                  {"gatherEncodedResolution", "640*360"}}
                                    << three << 120000 << 15 << QSize(640, 360) << true;
    QTest::newRow("resolution without a star kept")
            << Parameters{{"origiCloudParamStr", "{}"}, {"gatherEncodedResolution", "640x360"}}
            << QStringList() << 80000 << 10 << QSize(160, 90) << true;
    QTest::newRow("resolution of three parts kept")
            << Parameters{{"origiCloudParamStr", "{}"}, {"gatherEncodedResolution", "1*2*3"}}
            << QStringList() << 80000 << 10 << QSize(160, 90) << true;
    QTest::newRow("resolution without a height")
            << Parameters{{"origiCloudParamStr", "{}"}, {"gatherEncodedResolution", "640*"}}
            << QStringList() << 80000 << 10 << QSize(640, 0) << true;
    QTest::newRow("empty bitrate kept")
            << Parameters{{"origiCloudParamStr", "{}"}, {"gatherCaptureBitrate", ""}}
            << QStringList() << 80000 << 10 << QSize(160, 90) << true;
    QTest::newRow("numbers that are no numbers")
            << Parameters{{"origiCloudParamStr", "{}"},
                          {"gatherCaptureBitrate", "fast"},
                          {"gatherCaptureFps", "ten"}}
            << QStringList() << 0 << 0 << QSize(160, 90) << true;
    QTest::newRow("configuration that is no JSON")
            << Parameters{{"origiCloudParamStr", "[not json"}, {"gatherCaptureFps", "12"}}
            << QStringList() << 80000 << 12 << QSize(160, 90) << true;
    QTest::newRow("no configuration reads nothing")
            << Parameters{{"gatherCaptureBitrate", "120000"}} << QStringList() << 80000 << 10
            << QSize(160, 90) << false;
}

void tst_GatherCloudParam::teacherLoads()
{
    QFETCH(Parameters, parameters);
    QFETCH(QStringList, tracks);
    QFETCH(int, bitrate);
    QFETCH(int, fps);
    QFETCH(QSize, resolution);
    QFETCH(bool, loaded);
    setParameters(parameters);
    GatherCloudParam param;

    param.initParams();

    QCOMPARE(tracksOf(param), tracks);
    QCOMPARE(param.captureBitrate(), bitrate);
    QCOMPARE(param.captureFps(), fps);
    QCOMPARE(param.encodedResolution(), resolution);
    QCOMPARE(param.isLoaded(), loaded);
}

void tst_GatherCloudParam::studentKeepsDefaults()
{
    m_room->becomeUser(QStringLiteral("2002"), QStringLiteral("student"));
    setParameters({{"origiCloudParamStr", kThreeTracks},
                   {"gatherCaptureBitrate", "120000"},
                   {"gatherCaptureFps", "15"},
                   {"gatherEncodedResolution", "640*360"}});
    GatherCloudParam param;

    param.initParams();
    param.initParams();

    QCOMPARE(tracksOf(param), QStringList());
    QCOMPARE(param.captureBitrate(), 80000);
    QCOMPARE(param.captureFps(), 10);
    QCOMPARE(param.encodedResolution(), QSize(160, 90));
    QVERIFY(!param.isLoaded());
}

void tst_GatherCloudParam::loadsOnceUntilReset()
{
    setParameters({{"origiCloudParamStr", R"({"gatherMusicList":[{"name":"A","url":"u1"}]})"},
                   {"gatherCaptureBitrate", "120000"},
                   {"gatherEncodedResolution", "320*180"}});
    GatherCloudParam param;
    param.initParams();
    setParameters({{"origiCloudParamStr", R"({"gatherMusicList":[{"name":"B","url":"u2"}]})"},
                   {"gatherCaptureBitrate", ""},
                   {"gatherEncodedResolution", "640*360"}});

    param.initParams();
    QCOMPARE(tracksOf(param), QStringList{"0 A u1"});
    QCOMPARE(param.encodedResolution(), QSize(320, 180));

    param.reset();
    QCOMPARE(tracksOf(param), QStringList());
    QVERIFY(!param.isLoaded());
    param.initParams();
    QCOMPARE(tracksOf(param), QStringList{"0 B u2"});
    // An absent value keeps the earlier load's, not the default.
    QCOMPARE(param.captureBitrate(), 120000);
    QCOMPARE(param.encodedResolution(), QSize(640, 360));
}

QTEST_MAIN(tst_GatherCloudParam)
#include "tst_gathercloudparam.moc"
