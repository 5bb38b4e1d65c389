// The maker engine in a class with a media room server: what another
// member publishes (the media peer program, in a process of its own)
// plays into the seat a board gives the player, the player tells of its
// first picture, and the quality sampling reads a delivering stream.

#include "adapter/imsession/streamsession.h"
#include "adapter/qxadapter/qxplayeradapter.h"
#include "mediaroom.h"
#include "qxtestengine.h"

#include <QFrame>
#include <QtTest>

using MediaPicture::centreOf;
using MediaPicture::isRed;

namespace {

const int kWaitMs = 30000;

} // namespace

class tst_QxRoomMedia : public QObject
{
    Q_OBJECT

private slots:
    void anotherMembersStreamPlaysInTheSeat();
};

void tst_QxRoomMedia::anotherMembersStreamPlaysInTheSeat()
{
    MediaRoomServer media;
    QVERIFY(media.start());
    QVERIFY(media.makeRoom("r1", {"video-u1", "video-s1"}));
    MediaPeer peer;
    QVERIFY(peer.start(media.address(), "r1", "video-s1", "s1_1", "#ff0000", 660));
    QVERIFY(peer.waitForLine("published 0"));

    QxTestEngine engine;
    engine.context().setParameter("mediaVideoServer", media.address().toString());
    engine.context().setParameter("mediaVideoPin", MediaRoomServer::pin("r1"));
    engine.context().setParameter("mediaVideoToken", "video-u1");
    QVERIFY(engine.start());
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    StreamContext::streamSession->enterStreamRoom("r1");
    QTRY_COMPARE_WITH_TIMEOUT(entered.count(), 1, kWaitMs);

    QSignalSpy firstFrames(StreamContext::signalObject(),
                           &StreamContextSignal::signal_firstVideoFrameDecoded);
    const QString address = QStringLiteral("rtmp://127.0.0.1/live/s1_1");
    QFrame seat;
    seat.resize(320, 180);
    seat.show();
    std::unique_ptr<PlayerAdapter> player = StreamContext::createPlayerAdapter();
    player->setStream(address, StreamType(StreamType_Video | StreamType_Audio));
    player->setVideoFrame(&seat);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(isRed(centreOf(seat)), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!firstFrames.isEmpty(), kWaitMs);
    QCOMPARE(firstFrames.at(0).at(0).toString(), address);

    // The stream delivers: a sampling pass grades it by its bitrate.
    const auto sampled = [&] {
        engine.engine()->updateStreamQuality();
        return StreamContext::getDownStreamQos(address);
    };
    QTRY_VERIFY_WITH_TIMEOUT(sampled().endsWith(R"("downQuality": 1})"), kWaitMs);
    QVERIFY(!sampled().startsWith(R"({"downBitrate": 0,)"));

    player.reset();
}

QTEST_MAIN(tst_QxRoomMedia)
#include "tst_qxroommedia.moc"
