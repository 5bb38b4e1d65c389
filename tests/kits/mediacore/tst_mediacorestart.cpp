// GStreamer's start on a thread of its own, while the program's threads
// already ask the media core for it.

#include <mediacore.h>

#include <QtTest>

#include <thread>
#include <vector>

class tst_MediaCoreStart : public QObject
{
    Q_OBJECT

private slots:
    void threadsAskingMeanwhileWaitForTheOneStart();
};

// The start is begun once however many threads ask for it; the first call
// that needs GStreamer waits for that start rather than starting it again,
// and a later call from another thread finds it started.
void tst_MediaCoreStart::threadsAskingMeanwhileWaitForTheOneStart()
{
    constexpr int kStarters = 4;
    std::vector<std::thread> starters;
    for (int i = 0; i < kStarters; ++i)
        starters.emplace_back([] { MediaCore::prepareInBackground(); });
    const QVector<MediaCore::Device> first = MediaCore::devices(MediaCore::DeviceKind::Speaker);
    for (std::thread &starter : starters)
        starter.join();
    // A machine without a sound device has the silent one.
    QVERIFY(!first.isEmpty());
    QVector<MediaCore::Device> later;
    std::thread asker([&later] { later = MediaCore::devices(MediaCore::DeviceKind::Speaker); });
    asker.join();
    QCOMPARE(later.size(), first.size());
    for (int d = 0; d < later.size(); ++d)
        QCOMPARE(later.at(d).id, first.at(d).id);
}

QTEST_GUILESS_MAIN(tst_MediaCoreStart)
#include "tst_mediacorestart.moc"
