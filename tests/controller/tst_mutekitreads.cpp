#include "classroomfixture.h"
#include "controller/devicecontroller.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

/*
 * The media engines ask for users' mutes from their own threads while the
 * GUI thread changes them. Run under ThreadSanitizer (scripts/sanitize.sh
 * tsan) this shows the hand-over is sound; in a plain build it checks the
 * readers see the GUI thread's final answers.
 */
class tst_MuteKitReads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kitThreadsReadWhileGuiChanges();
};

void tst_MuteKitReads::kitThreadsReadWhileGuiChanges()
{
    ClassRoomFixture room;
    // An assistant's client: the records stay in memory, as on every client
    // but the teacher's.
    room.setUp(QStringLiteral("A"), QStringLiteral("assistant"));
    room.addStudent("s1", true);
    auto devices = std::make_unique<DeviceController>();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    const auto reader = [&stop, &reads](const QString &userId) {
        while (!stop.load()) {
            DeviceController::isAudioMutedOnAnyThread(userId);
            DeviceController::isVideoMutedOnAnyThread(userId);
            reads.fetch_add(1);
        }
    };
    std::thread ownReader(reader, QString());
    std::thread othersReader(reader, QStringLiteral("s1"));
    std::thread newcomerReader(reader, QStringLiteral("s-new"));

    // Until every reader has been under way, so the changes meet reads.
    for (int round = 0; round < 200 || reads.load() < 300; ++round) {
        const bool muted = round % 2 == 0;
        const QString newcomer = QStringLiteral("s%1").arg(round % 7);
        devices->muteAudio(muted, QString(), false, false, false);
        devices->muteVideo(muted, QString(), false);
        devices->muteAudio(muted, QStringLiteral("s1"), false, false, false);
        devices->muteVideo(muted, QStringLiteral("s1"), false);
        devices->updateAudioMuteState(newcomer, muted);
        devices->muteAllUsers(muted);
        if (round % 50 == 49) // the class controller's device controller is replaced
            devices = std::make_unique<DeviceController>();
    }
    devices->muteAudio(true, QString(), false, false, false);
    devices->muteVideo(true, QStringLiteral("s1"), false);

    stop = true;
    ownReader.join();
    othersReader.join();
    newcomerReader.join();
    QVERIFY(DeviceController::isAudioMutedOnAnyThread(QString()));
    QVERIFY(DeviceController::isVideoMutedOnAnyThread(QStringLiteral("s1")));
}

QTEST_GUILESS_MAIN(tst_MuteKitReads)
#include "tst_mutekitreads.moc"
