#include "classtoolroom.h"
#include "gathercommands.h"
#include "reportrecorder.h"

#include "modules/gathermode/gatherimsession.h"
#include "modules/gathermode/gathermusicplayer.h"
#include "modules/gathermode/gathermusicplayview.h"
#include "modules/gathermode/musicplaybuttonview.h"
#include "modules/gathermode/songlineview.h"
#include "view/common/circlewidget.h"
#include "view/common/giflabel.h"
#include "view/common/iconpushbutton.h"

#include <QMovie>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Addresses nothing answers, on the loopback.
const QVector<MusicPlayNode> kTracks{{0, "Morning", "http://127.0.0.1:9/morning.mp3"},
                                     {1, "Lied über Wiesen", "http://127.0.0.1:9/lied.mp3"},
                                     {2, "", "http://127.0.0.1:9/untitled.mp3"}};

QStringList lineNames(const GatherMusicPlayView &view)
{
    QStringList names;
    for (const SongLineView *line : view.findChildren<SongLineView *>())
        names << line->findChild<QPushButton *>("pSongName")->text();
    return names;
}

} // namespace

Q_DECLARE_METATYPE(QVector<MusicPlayNode>)

/*
 * The teacher's music control: how it is built from the track list, the
 * drop-down and choosing a track, and the round button that starts and
 * pauses the music for everybody and reports it.
 */
class tst_GatherMusicPlayView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void builtFromTheList_data();
    void builtFromTheList();
    void choosingATrack();
    void roundButtonPlaysPausesAndReports();

private:
    QStringList takeSent() { return takeMusicCommands(m_room->channel()); }

    std::unique_ptr<ClassToolRoom> m_room;
    std::unique_ptr<GatherImSession> m_session;
    std::unique_ptr<GatherMusicPlayer> m_music;
};

void tst_GatherMusicPlayView::init()
{
    m_room = std::make_unique<ClassToolRoom>();
    m_session = std::make_unique<GatherImSession>();
    m_music = std::make_unique<GatherMusicPlayer>(nullptr, m_session.get());
}

void tst_GatherMusicPlayView::cleanup()
{
    m_music.reset();
    m_session.reset();
    m_room.reset();
}

void tst_GatherMusicPlayView::builtFromTheList_data()
{
    QTest::addColumn<QVector<MusicPlayNode>>("tracks");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("three tracks") << kTracks << "Morning"
                                  << QStringList{"Morning", "Lied über Wiesen", "no song set"};
    QTest::newRow("no tracks") << QVector<MusicPlayNode>() << "forget set song" << QStringList();
}

void tst_GatherMusicPlayView::builtFromTheList()
{
    QFETCH(QVector<MusicPlayNode>, tracks);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    GatherMusicPlayView view;
    view.setPlayList(m_music.get(), tracks);
    view.setup();
    view.show();

    QCOMPARE(view.size(), QSize(203, 50));
    auto *songButton = view.findChild<IconPushButton *>("mTopPlaySongBtn");
    QVERIFY(songButton);
    QCOMPARE(songButton->labelText(), title);
    QCOMPARE(lineNames(view), lines);
    auto *drop = view.findChild<QFrame *>("dropFrame");
    QVERIFY(drop && !drop->isVisible());
    QCOMPARE(drop->height(), 2 * 7 + 25 + tracks.size() * 32);

    // The first track's line shows its sound mark, still.
    const QList<GifLabel *> marks = view.findChildren<GifLabel *>();
    QCOMPARE(marks.size(), tracks.size());
    for (int i = 0; i < marks.size(); ++i)
        QCOMPARE(!marks.at(i)->isHidden(), i == 0);

    QTest::mouseClick(songButton, Qt::LeftButton);
    QVERIFY(view.isDropDownOpen());
    QCOMPARE(view.height(), 48 + drop->height());
    QVERIFY(drop->isVisible());
    QTest::mouseClick(songButton, Qt::LeftButton);
    QCOMPARE(view.height(), 50);
    QVERIFY(!drop->isVisible());
    QCOMPARE(takeSent(), QStringList());
}

void tst_GatherMusicPlayView::choosingATrack()
{
    GatherMusicPlayView view;
    view.setPlayList(m_music.get(), kTracks);
    view.setup();
    view.show();
    auto *songButton = view.findChild<IconPushButton *>("mTopPlaySongBtn");
    const QList<SongLineView *> lines = view.findChildren<SongLineView *>();
    QCOMPARE(lines.size(), 3);
    QTest::mouseClick(songButton, Qt::LeftButton);

    QTest::mouseClick(lines.at(1)->findChild<QPushButton *>("pSongName"), Qt::LeftButton);

    QCOMPARE(view.selectedIndex(), 1);
    QVERIFY(!view.isDropDownOpen());
    QCOMPARE(view.height(), 50);
    QCOMPARE(songButton->labelText(), QStringLiteral("Lied über Wiesen"));
    QCOMPARE(takeSent(), QStringList{"openmp3 http://127.0.0.1:9/lied.mp3 1 -> all"});
    const QList<GifLabel *> marks = view.findChildren<GifLabel *>();
    QVERIFY(marks.at(0)->isHidden());
    QVERIFY(!marks.at(1)->isHidden());

    // The chosen track again changes nothing; after reset no player is driven.
    QTest::mouseClick(lines.at(1)->findChild<QPushButton *>("pSongName"), Qt::LeftButton);
    QCOMPARE(takeSent(), QStringList());
    view.reset();
    QTest::mouseClick(lines.at(0)->findChild<QPushButton *>("pSongName"), Qt::LeftButton);
    QCOMPARE(view.selectedIndex(), 0);
    QCOMPARE(songButton->labelText(), QStringLiteral("Morning"));
    QCOMPARE(takeSent(), QStringList());
}

void tst_GatherMusicPlayView::roundButtonPlaysPausesAndReports()
{
    GatherMusicPlayView view;
    view.setPlayList(m_music.get(), kTracks);
    view.setup();
    view.show();
    view.selectMusic(1);
    takeSent();
    auto *button = view.findChild<MusicPlayButtonView *>();
    auto *ring = button->findChild<CircleWidget *>();
    auto *mark = view.findChildren<GifLabel *>().at(1);
    ReportRecorder reports;

    QTest::mousePress(button, Qt::RightButton);
    QCOMPARE(takeSent(), QStringList());
    QTest::mousePress(button, Qt::LeftButton);

    QCOMPARE(takeSent(), QStringList{"mp3control 1 -> all"});
    QVERIFY(view.isPlaying());
    QVERIFY(ring->isCircling());
    QVERIFY(mark->movie() && mark->movie()->isValid());
    QCOMPARE(mark->movie()->frameCount(), 3);
    QCOMPARE(mark->movie()->state(), QMovie::Running);

    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(takeSent(), QStringList{"mp3control 0 -> all"});
    QVERIFY(!view.isPlaying());
    QVERIFY(!ring->isCircling());
    QCOMPARE(mark->movie()->state(), QMovie::NotRunning);

    const QString encoded = QStringLiteral("Lied%20%C3%BCber%20Wiesen");
    const QList<QVariantList> sent = reports.arguments("ReportUserOptWithParas");
    QCOMPARE(sent.size(), 2);
    const QStringList actions{"play", "pause"};
    for (int i = 0; i < 2; ++i) {
        const QVariantList &report = sent.at(i);
        QCOMPARE(report.mid(0, 3),
                 (QVariantList{"common", "67", "AggregationMode_Click_PlayMusic"}));
        using Parameters = QMap<QString, QString>;
        QCOMPARE(report.at(3).value<Parameters>(),
                 (Parameters{{"action", actions.at(i)}, {"name", encoded}}));
        QCOMPARE(report.at(4).toString(), actions.at(i) + "_Lied über Wiesen");
        QCOMPARE(report.at(5).toInt(), 0);
    }
}

QTEST_MAIN(tst_GatherMusicPlayView)
#include "tst_gathermusicplayview.moc"
