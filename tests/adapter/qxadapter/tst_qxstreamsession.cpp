#include "../imsession/sessiontestbed.h"
#include "adapter/qxadapter/qxstreamsession.h"
#include "reportrecorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

/*
 * The maker engine's two publishing messages as they go out through the
 * in-class session and come back as signals; everything else is the
 * default session's.
 */
class tst_QxStreamSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesSent_data();
    void messagesSent();
    void messagesReceived_data();
    void messagesReceived();
    void otherMessagesAreTheBases();
};

void tst_QxStreamSession::messagesSent_data()
{
    QTest::addColumn<bool>("resume");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");
    QTest::newRow("resume")
            << true << "rtmp://s/live/u1_1"
            << R"({"api":"qx_resumePublishStream", "streamUrl": "rtmp://s/live/u1_1"})";
    QTest::newRow("stop") << false << "rtmp://s/live/u1_1"
                          << R"({"api":"qx_stopPublishStream", "streamUrl": "rtmp://s/live/u1_1"})";
    QTest::newRow("quotes stay inside the value")
            << true << R"(x", "api": "removeStream)"
            << R"({"api":"qx_resumePublishStream", "streamUrl": "x\", \"api\": \"removeStream"})";
}

void tst_QxStreamSession::messagesSent()
{
    QFETCH(bool, resume);
    QFETCH(QString, url);
    QFETCH(QString, text);
    SessionTestBed bed;
    QxStreamSession session;
    if (resume)
        session.resumePublishStream(url);
    else
        session.stopPublishStream(url);
    QCOMPARE(bed.messages().size(), 1);
    const LoopbackImSession::Message &sent = bed.messages().first();
    QCOMPARE(sent.path, QString("sendStreamMessage"));
    QCOMPARE(sent.message, text);
    QCOMPARE(sent.target, QString());
    QCOMPARE(sent.dropIfOffline, false);
    QCOMPARE(QJsonDocument::fromJson(sent.message.toUtf8()).object().value("streamUrl").toString(),
             url);
}

void tst_QxStreamSession::messagesReceived_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("published");
    QTest::addColumn<int>("stopped");
    QTest::addColumn<QString>("url");
    QTest::newRow("stop") << R"({"api":"qx_stopPublishStream","streamUrl":"x"})" << 0 << 1 << "x";
    QTest::newRow("resume") << R"({"api":"qx_resumePublishStream","streamUrl":"y"})" << 1 << 0
                            << "y";
    QTest::newRow("without address") << R"({"api":"qx_stopPublishStream"})" << 0 << 1 << "";
    QTest::newRow("other letter case")
            << R"({"api":"QX_stopPublishStream","streamUrl":"x"})" << 0 << 0 << "";
    QTest::newRow("not JSON") << "qx_stopPublishStream" << 0 << 0 << "";
}

void tst_QxStreamSession::messagesReceived()
{
    QFETCH(QString, message);
    QFETCH(int, published);
    QFETCH(int, stopped);
    QFETCH(QString, url);
    SessionTestBed bed;
    ReportRecorder reports;
    QxStreamSession session;
    QSignalSpy publishedSpy(&session, &QxStreamSession::signal_streamPublished);
    QSignalSpy stoppedSpy(&session, &QxStreamSession::signal_streamStopped);
    session.processReceivedMessage(message);
    QCOMPARE(publishedSpy.count(), published);
    QCOMPARE(stoppedSpy.count(), stopped);
    if (published + stopped > 0)
        QCOMPARE((published ? publishedSpy : stoppedSpy).first().first().toString(), url);
    QVERIFY(bed.messages().isEmpty());
}

void tst_QxStreamSession::otherMessagesAreTheBases()
{
    SessionTestBed bed;
    ReportRecorder reports;
    QxStreamSession session;
    session.processReceivedMessage(R"({"api":"removeStream","streamUrl":"c9_u2_1"})");
    QCOMPARE(reports.arguments("ReportChannelInfo::reportRecvKeyMsg"),
             (QList<QVariantList>{{"removestream", "c9_u2_1", "streamUrl-c9_u2_1"}}));
}

QTEST_MAIN(tst_QxStreamSession)
#include "tst_qxstreamsession.moc"
