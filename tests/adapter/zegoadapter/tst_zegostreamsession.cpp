#include "../imsession/sessiontestbed.h"
#include "adapter/zegoadapter/zegostreamsession.h"
#include "reportrecorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

/*
 * The ZEGO stream announcements as they go out through the in-class session
 * and come back as signals; everything else is the default session's.
 */
class tst_ZegoStreamSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void announcementsGoToTheWholeRoom_data();
    void announcementsGoToTheWholeRoom();
    void receivedAnnouncements_data();
    void receivedAnnouncements();
    void otherMessagesAreTheDefaultSessions();
    void joiningUserIsAnnounced();
};

void tst_ZegoStreamSession::announcementsGoToTheWholeRoom_data()
{
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("channelId");
    QTest::addColumn<QString>("streamId");
    QTest::addColumn<QString>("text");

    QTest::newRow("publish")
            << true << "R"
            << "S"
            << R"({"api":"zego_publishStream", "channelId": "R", "streamId": "S"})";
    QTest::newRow("stop")
            << false << "R"
            << "S"
            << R"({"api":"zego_stopPublishStream", "channelId": "R", "streamId": "S"})";
    QTest::newRow("quotes stay inside the value")
            << true << R"(R", "streamId": "X)"
            << "S"
            << R"({"api":"zego_publishStream", "channelId": "R\", \"streamId\": \"X", "streamId": "S"})";
}

void tst_ZegoStreamSession::announcementsGoToTheWholeRoom()
{
    QFETCH(bool, publish);
    QFETCH(QString, channelId);
    QFETCH(QString, streamId);
    QFETCH(QString, text);
    SessionTestBed bed;
    ZegoStreamSession session;

    if (publish)
        session.publishStream(channelId, streamId);
    else
        session.stopPublishStream(channelId, streamId);

    QCOMPARE(bed.messages().size(), 1);
    const LoopbackImSession::Message &sent = bed.messages().first();
    QCOMPARE(sent.path, QString("sendStreamMessage"));
    QCOMPARE(sent.message, text);
    QCOMPARE(sent.target, QString());
    QCOMPARE(sent.dropIfOffline, false);
    const QJsonObject parsed = QJsonDocument::fromJson(sent.message.toUtf8()).object();
    QCOMPARE(parsed.value("channelId").toString(), channelId);
    QCOMPARE(parsed.value("streamId").toString(), streamId);
}

void tst_ZegoStreamSession::receivedAnnouncements_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("published");
    QTest::addColumn<QString>("channelId");
    QTest::addColumn<QString>("streamId");

    QTest::newRow("published")
            << R"({"api":"zego_publishStream", "channelId": "R", "streamId": "S"})" << true << "R"
            << "S";
    QTest::newRow("published without stream id")
            << R"({"api":"zego_publishStream", "channelId": "R"})" << true << "R"
            << "";
    QTest::newRow("stopped")
            << R"({"api":"zego_stopPublishStream", "channelId": "R", "streamId": "S"})" << false
            << "R"
            << "S";
}

void tst_ZegoStreamSession::receivedAnnouncements()
{
    QFETCH(QString, message);
    QFETCH(bool, published);
    QFETCH(QString, channelId);
    QFETCH(QString, streamId);
    SessionTestBed bed;
    ReportRecorder reports;
    ZegoStreamSession session;
    QSignalSpy publishedSpy(&session, &ZegoStreamSession::signal_streamPublished);
    QSignalSpy stoppedSpy(&session, &ZegoStreamSession::signal_streamStopped);

    session.processReceivedMessage(message);

    const QSignalSpy &emitted = published ? publishedSpy : stoppedSpy;
    QCOMPARE(emitted.count(), 1);
    QCOMPARE(emitted.first(), (QVariantList{channelId, streamId}));
    QCOMPARE((published ? stoppedSpy : publishedSpy).count(), 0);
    const QList<QVariantList> keyMessages
            = reports.arguments("ReportChannelInfo::reportRecvKeyMsg");
    if (published) {
        QCOMPARE(keyMessages.size(), 1);
        QCOMPARE(keyMessages.first(),
                 (QVariantList{"zegopublish",
                               streamId,
                               QString("channelid-%1,streamid-%2").arg(channelId, streamId)}));
    } else {
        QVERIFY(keyMessages.isEmpty());
    }
    QVERIFY(bed.messages().isEmpty());
}

void tst_ZegoStreamSession::otherMessagesAreTheDefaultSessions()
{
    SessionTestBed bed;
    ReportRecorder reports;
    ZegoStreamSession session;
    QSignalSpy removed(&session, &StreamSession::signal_streamRemoved);
    QSignalSpy published(&session, &ZegoStreamSession::signal_streamPublished);

    session.processReceivedMessage(R"({"api":"removeStream","streamUrl":"c9_u2_1"})");

    QCOMPARE(published.count(), 0);
    QCOMPARE(reports.arguments("ReportChannelInfo::reportRecvKeyMsg"),
             (QList<QVariantList>{{"removestream", "c9_u2_1", "streamUrl-c9_u2_1"}}));
    QCOMPARE(removed.count(), 0); // nothing of that stream was known
}

void tst_ZegoStreamSession::joiningUserIsAnnounced()
{
    SessionTestBed bed;
    ZegoStreamSession session;
    QSignalSpy joined(&session, &ZegoStreamSession::signal_userJoined);

    session.onUserJoined("u7", "student");

    QCOMPARE(joined.count(), 1);
    QCOMPARE(joined.first().first().toString(), QString("u7"));
}

QTEST_GUILESS_MAIN(tst_ZegoStreamSession)
#include "tst_zegostreamsession.moc"
