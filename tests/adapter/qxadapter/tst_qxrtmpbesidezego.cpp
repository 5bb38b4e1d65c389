// The maker engine's RTMP players beside another engine: a large class on
// the ZEGO engine, whose co-host student plays the teacher's main stream
// through the maker engine. The class server of the demonstration gives
// the class's media room; the teacher publishes there (the media peer
// program, in a process of its own) and the student's RTMP player shows it.

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/qxadapter/qxstreamcontext.h"
#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "classserverrun.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "mediaroom.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QFrame>
#include <QJsonDocument>
#include <QtTest>

using MediaPicture::centreOf;
using MediaPicture::isRed;

namespace {

const int kWaitMs = 30000;
const char kClassId[] = "3001";
// The media room takes a member's streams under that member's own id.
const char kTeachersStream[] = "1001_1";

// The class configuration the member's client is given.
QJsonObject classConfiguration(const ClassServerRun &server, const QString &token)
{
    const ClassServerRun::Reply reply = server.post(
            "/service/ini/class",
            {{"app_id", "app"}, {"room_id", kClassId}, {"user_id", ""}, {"version", "1.0.0"}},
            token);
    return reply.body.value("data").toObject();
}

// The engine chooser's ZEGO configuration for a co-host student.
QString coHostStudentsConfig()
{
    QJsonObject config = QJsonDocument::fromJson(ZegoTestEngine::config().toUtf8()).object();
    config.insert("userId", ClassServerRun::kDemoStudent);
    config.insert("forLargeClass", "true");
    config.insert("needRtmpPlayer", "true");
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

} // namespace

class tst_QxRtmpBesideZego : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void teachersStreamPlaysFromTheClassMediaRoom();

private:
    ClassServerRun m_server;
};

void tst_QxRtmpBesideZego::initTestCase()
{
    QJsonObject seed = ClassServerRun::demonstrationSeed();
    QJsonObject cls = seed.value("classes").toArray().first().toObject();
    cls.insert("scenario", "largeClass");
    cls.insert("streamService", "zego");
    seed.insert("classes", QJsonArray{cls});
    QVERIFY(m_server.start(seed));
}

void tst_QxRtmpBesideZego::cleanupTestCase()
{
    m_server.stop();
}

void tst_QxRtmpBesideZego::teachersStreamPlaysFromTheClassMediaRoom()
{
    const QJsonObject teachers = classConfiguration(m_server, m_server.logIn("teacher", "pw-t"));
    QVERIFY(!teachers.value("mediaVideoServer").toString().isEmpty());
    MediaPeer teacher;
    QVERIFY(teacher.startAsMember(teachers, kClassId, kTeachersStream, "#ff0000", 440));
    QVERIFY(teacher.waitForLine("published 0"));

    // The student's client, as the class configuration sets it up.
    const QString token = m_server.logIn("student", "pw-s");
    const QJsonObject configuration = classConfiguration(m_server, token);
    ClientContext context;
    ClientContext::clientContext = &context;
    context.appMode = AppModeLargeClass;
    for (auto it = configuration.begin(); it != configuration.end(); ++it)
        context.setParameter(it.key(), it.value().toString());
    User student(ClassServerRun::kDemoStudent, "Tom", {}, "student", token, {}, {});
    context.currentUser = &student;
    StreamContext::setUserId(ClassServerRun::kDemoStudent);
    LoopbackImSession im(ClassServerRun::kDemoStudent);
    ImSession::imSession = &im;
    ZegoKitTest::reset();
    const auto forget = qScopeGuard([&] {
        QVERIFY(ZegoTestEngine::stop());
        ImSession::imSession = nullptr;
        context.currentUser = nullptr;
        ClientContext::clientContext = nullptr;
    });
    QVERIFY(ZegoTestEngine::start(coHostStudentsConfig()));
    QVERIFY(ZegoTestEngine::settle());
    auto *rtmp = qobject_cast<QxStreamContext *>(StreamContext::rtmpContext);
    QVERIFY(rtmp && rtmp->isRtmpOnly());

    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    emit StreamContext::streamSession->signal_joinRoom(kClassId);
    QVERIFY(entered.wait(kWaitMs));
    QCOMPARE(entered.constFirst().constFirst().toString(), QString(kClassId));

    QFrame seat;
    seat.resize(320, 180);
    seat.show();
    std::unique_ptr<PlayerAdapter> player = StreamContext::createRtmpPlayerAdapter();
    QVERIFY(player);
    player->setStream(QStringLiteral("rtmp://127.0.0.1/live/%1").arg(kTeachersStream),
                      StreamType(StreamType_Video | StreamType_Audio));
    player->setVideoFrame(&seat);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(isRed(centreOf(seat)), kWaitMs);
    player.reset();
}

QTEST_MAIN(tst_QxRtmpBesideZego)
#include "tst_qxrtmpbesidezego.moc"
