// The TRTC engine in a class with a broker and a media room server: its
// camera and microphone reach another member of the room (the kit's own
// test program, in a process of its own), and the member's camera and
// sound reach the seat the board plays it into.

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "mediaroom.h"
#include "model/user.h"
#include "mosquittobroker.h"
#include "peerprogram.h"
#include "trtctestengine.h"

#include <trtckittest.h>

#include <QFrame>
#include <QtTest>

using MediaPicture::centreOf;
using MediaPicture::isRed;

namespace {

const int kWaitMs = 30000;

} // namespace

class tst_TRtcRoomMedia : public QObject
{
    Q_OBJECT

private slots:
    void classMembersSeeAndHearEachOther();
};

void tst_TRtcRoomMedia::classMembersSeeAndHearEachOther()
{
    MosquittoBroker broker;
    broker.addUser("u1", "tok-u1", {"r1"}, "teacher");
    broker.addUser("s1", "tok-s1", {"r1"});
    QVERIFY(broker.start());
    MediaRoomServer media;
    QVERIFY(media.start());
    QVERIFY(media.makeRoom("r1", {"video-u1", "video-s1"}));

    PeerProgram peer;
    QVERIFY(peer.start(qEnvironmentVariable("TRTCKIT_PEER_PROGRAM"),
                       {{"TRTCKIT_PEER_BROKER", broker.httpAddress()},
                        {"TRTCKIT_PEER_MEDIA", media.address().toString()},
                        {"TRTCKIT_PEER_OTHER", "u1"}}));
    const auto peerSaid = [&](const QByteArray &line) {
        return peer.said(line);
    };
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("entered"), kWaitMs);

    TRtcTestEngine engine;
    TRtcKitTest::setGeneratedMedia(qRgb(0, 255, 0), 440);
    // The class's configuration names both servers; the kit logs in to the
    // broker as the user, with the user's token.
    User user("u1", "Tess", QString(), "teacher", "tok-u1", QString(), QString());
    engine.context().currentUser = &user;
    engine.context().setParameter("mediaRoomServer", broker.httpAddress());
    engine.context().setParameter("mediaVideoServer", media.address().toString());
    engine.context().setParameter("mediaVideoPin", MediaRoomServer::pin("r1"));
    engine.context().setParameter("mediaVideoToken", "video-u1");
    const auto forget = qScopeGuard([&] { engine.context().currentUser = nullptr; });
    QVERIFY(engine.joinRoom());

    // The camera's send switch lets the camera and microphone out.
    QFrame preview;
    preview.resize(160, 90);
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    dynamic_cast<ICameraCapture *>(camera)->setPreviewFrame(&preview);
    camera->enableVideo(true);
    camera->enableAudio(true);
    camera->start();
    emit StreamContext::streamSession->signal_enableSendStream(true);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("sees u1 green"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("hears u1 440"), kWaitMs);

    // The member's camera plays into its seat once the kit has told of it.
    QFrame seat;
    seat.resize(320, 180);
    seat.show();
    std::unique_ptr<PlayerAdapter> player = StreamContext::createPlayerAdapter();
    player->setStream("s1_1", StreamType(StreamType_Video | StreamType_Audio));
    player->setVideoFrame(&seat);
    player->resize();
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(isRed(centreOf(seat)), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(TRtcKitTest::heardFrequency("s1") - 660) < 30, kWaitMs);

    // The send switch off: the member is told the camera went.
    emit StreamContext::streamSession->signal_enableSendStream(false);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("video u1 0"), kWaitMs);

    player.reset();
    QVERIFY(peer.finish(kWaitMs));
}

QTEST_MAIN(tst_TRtcRoomMedia)
#include "tst_trtcroommedia.moc"
