#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "report/reportmanager/keyeventmsg.h"
#include "report/reportmanager/reportinfomsg.h"
#include "report/reportmanager/reportstatemanager.h"
#include "utils/utility.h"

#include <QtTest>

Q_DECLARE_METATYPE(QSharedPointer<ReportMsgBase>)

namespace {

using Items = QList<QPair<QString, QString>>;

// The query as ordered key/value pairs.
Items itemsOf(const QString &query)
{
    Items items;
    for (const QString &item : query.split(QLatin1Char('&'))) {
        const int equals = item.indexOf(QLatin1Char('='));
        items.append({item.left(equals), item.mid(equals + 1)});
    }
    return items;
}

QStringList keysOf(const QString &query)
{
    QStringList keys;
    for (const auto &item : itemsOf(query))
        keys.append(item.first);
    return keys;
}

QString valueOf(const QString &query, const QString &key)
{
    for (const auto &item : itemsOf(query)) {
        if (item.first == key)
            return item.second;
    }
    return QStringLiteral("<absent>");
}

} // namespace

class tst_ReportMsg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void commonFieldsInOrder();
    void institution_data();
    void institution();
    void classFields_data();
    void classFields();
    void userFieldsAndUnsafeValues();
    void keyEventEngineTypeOnlyWithClass();
    void extraIsCutAndEncoded();
    void derivedFields_data();
    void derivedFields();
    void stallData();
    void documentExtra();
    void recordModeTexts();

private:
    ClientContext m_context;
};

void tst_ReportMsg::init()
{
    ClientContext::clientContext = &m_context;
    ReportStateManager::instance()->setCurSdkType(QStringLiteral("trtc"));
}

void tst_ReportMsg::cleanup()
{
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
    delete m_context.currentUser.data();
    m_context.institutionId = 0;
    m_context.setParameter(QStringLiteral("innerInstId"), QString());
}

void tst_ReportMsg::commonFieldsInOrder()
{
    ReportMsgBase msg;
    msg.setId(7);
    msg.setTime(QStringLiteral("2024-01-02 03:04:05:006"));
    fillReportBase(&msg);
    const QStringList expected{"id",       "time",      "guid", "uid",        "os",
                               "instid",   "utype",     "cv",   "platform",   "framework",
                               "uname",    "uphone",    "osv",  "uemail",     "instid_type",
                               "category", "course_id", "lid",  "lessonType", "lesson_state"};
    const QString query = msg.formatReqPara();
    QCOMPARE(keysOf(query), expected);
    QCOMPARE(valueOf(query, "id"), QString("7"));
    QCOMPARE(valueOf(query, "time"), QString("2024-01-02 03:04:05:006"));
    QCOMPARE(valueOf(query, "platform"), QString("2"));
    QCOMPARE(valueOf(query, "framework"), QString("0"));
}

void tst_ReportMsg::institution_data()
{
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<QString>("instid");
    QTest::addColumn<QString>("instidType");
    QTest::newRow("inner") << 0 << "77"
                           << "0";
    QTest::newRow("positive") << 12 << "12"
                              << "1";
    QTest::newRow("negative") << -3 << "-3"
                              << "2";
}

void tst_ReportMsg::institution()
{
    QFETCH(int, institutionId);
    QFETCH(QString, instid);
    QFETCH(QString, instidType);
    m_context.setParameter(QStringLiteral("innerInstId"), QStringLiteral("77"));
    m_context.institutionId = institutionId;
    ReportMsgBase msg;
    fillReportBase(&msg);
    const QString query = msg.formatReqPara();
    QCOMPARE(valueOf(query, "instid"), instid);
    QCOMPARE(valueOf(query, "instid_type"), instidType);
}

void tst_ReportMsg::classFields_data()
{
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected"); // category, course_id, lid, lessonType, lesson_state
    QTest::newRow("lightweight") << true << 1 << 2 << QStringList{"1", "R1", "L9_5", "1", "1"};
    QTest::newRow("experience") << true << 2 << 3 << QStringList{"1", "R1", "L9", "2", "0"};
    QTest::newRow("no-class") << false << 0 << 0 << QStringList{"", "", "", "", ""};
}

void tst_ReportMsg::classFields()
{
    QFETCH(bool, withClass);
    QFETCH(int, lessonType);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    if (withClass) {
        auto *entry = new ClassEntry(QStringLiteral("{}"));
        entry->id = QStringLiteral("L9");
        entry->initialRoomId = QStringLiteral("R1");
        entry->setScenario(QStringLiteral("largeClass"));
        entry->institutionId = 5;
        entry->lessonType = lessonType;
        entry->status = status;
        m_context.currentClass = entry;
    }
    ReportMsgBase msg;
    fillReportBase(&msg);
    const QString query = msg.formatReqPara();
    const QStringList keys{"category", "course_id", "lid", "lessonType", "lesson_state"};
    QStringList values;
    for (const QString &key : keys)
        values.append(valueOf(query, key));
    QCOMPARE(values, expected);
}

// Values go in as they are, spaces and encoded text included; only what would
// split or cut the beacon is escaped.
void tst_ReportMsg::userFieldsAndUnsafeValues()
{
    m_context.currentUser = new User(
            QStringLiteral(R"({"id":"u1","type":"teacher","name":"Ann Lee","mobile":"1+2",)"
                           R"("l_email":"a&b=c#d@x.y"})"));
    ReportMsgBase msg;
    fillReportBase(&msg);
    const QString query = msg.formatReqPara();
    QCOMPARE(valueOf(query, "uid"), QString("u1"));
    QCOMPARE(valueOf(query, "utype"), QString("teacher"));
    QCOMPARE(valueOf(query, "uname"), QString("Ann Lee"));
    QCOMPARE(valueOf(query, "uphone"), QString("1%2B2"));
    QCOMPARE(valueOf(query, "uemail"), QString("a%26b%3Dc%23d@x.y"));
    QCOMPARE(keysOf(query).size(), 20);
}

void tst_ReportMsg::keyEventEngineTypeOnlyWithClass()
{
    KeyEventMsg withoutClass;
    fillReportKeyevent(&withoutClass);
    QCOMPARE(withoutClass.getGifChannel(), QString("critical.gif"));
    QCOMPARE(valueOf(withoutClass.formatReqPara(), "sdk_type"), QString());

    m_context.currentClass = new ClassEntry(QStringLiteral("{}"));
    KeyEventMsg withClass;
    fillReportKeyevent(&withClass);
    withClass.setOperation(QStringLiteral("av_join"));
    const QString query = withClass.formatReqPara();
    QCOMPARE(valueOf(query, "sdk_type"), QString("trtc"));
    QCOMPARE(keysOf(query).mid(20), (QStringList{"opt", "extra", "sdk_type"}));

    withClass.setSubOperation(QStringLiteral("retry"));
    QCOMPARE(keysOf(withClass.formatReqPara()).mid(20),
             (QStringList{"opt", "extra", "sdk_type", "subopt"}));
}

void tst_ReportMsg::extraIsCutAndEncoded()
{
    KeyEventMsg msg;
    msg.setExtraMsg(QStringLiteral("a b") + QString(397, QLatin1Char('x')));
    QCOMPARE(msg.extraMsg(), QStringLiteral("a%20b") + QString(297, QLatin1Char('x')));
    msg.setExtraMsg(QStringLiteral("ä:é"));
    QCOMPARE(valueOf(msg.formatReqPara(), "extra"), QString("%C3%A4%3A%C3%A9"));
}

void tst_ReportMsg::derivedFields_data()
{
    QTest::addColumn<QSharedPointer<ReportMsgBase>>("msg");
    QTest::addColumn<QSharedPointer<ReportMsgBase>>("base");
    QTest::addColumn<QString>("expected"); // the derived part of the query

    auto resend = QSharedPointer<ChannelResendMsg>::create();
    resend->setCount(5);
    resend->setUnconfirmCount(2);
    resend->setServerCacheCount(7);
    QTest::newRow("resend") << resend.staticCast<ReportMsgBase>()
                            << QSharedPointer<ReportMsgBase>(new KeyEventMsg)
                            << "count=5&uccount=2&cachecount=7";

    auto received = QSharedPointer<ChannelRecvKeyMsg>::create();
    received->setSubOperation(QStringLiteral("sub"));
    received->setMsgType(QStringLiteral("startclass"));
    received->setMsgData(QStringLiteral("d"));
    auto receivedBase = QSharedPointer<KeyEventMsg>::create();
    receivedBase->setSubOperation(QStringLiteral("sub"));
    QTest::newRow("received-subopt-twice")
            << received.staticCast<ReportMsgBase>() << receivedBase.staticCast<ReportMsgBase>()
            << "subopt=startclass&data=d";

    auto leave = QSharedPointer<LeaveclassroomMsg>::create();
    leave->inClassroom = QStringLiteral("2");
    leave->matchTag = QStringLiteral("m1");
    QTest::newRow("leave-matchtag-twice")
            << leave.staticCast<ReportMsgBase>() << QSharedPointer<ReportMsgBase>(new KeyEventMsg)
            << "in_classroom=2&matchtag=m1&matchtag=";

    auto tip = QSharedPointer<keyTipExtraParamMsg>::create();
    tip->module = QStringLiteral("media");
    tip->code = QStringLiteral("1004");
    tip->addParam(QStringLiteral("b"), QStringLiteral("2"));
    tip->addParam(QStringLiteral("a"), QStringLiteral("1"));
    QTest::newRow("params-in-key-order")
            << tip.staticCast<ReportMsgBase>() << QSharedPointer<ReportMsgBase>(new KeyEventMsg)
            << "app=window_client&module=media&code=1004&status=0&a=1&b=2";

    auto interaction = QSharedPointer<interactionKeymsg>::create();
    interaction->setMode(2);
    interaction->setInteractionId(QStringLiteral("i1"));
    QTest::newRow("interaction") << interaction.staticCast<ReportMsgBase>()
                                 << QSharedPointer<ReportMsgBase>(new keyTipExtraParamMsg)
                                 << "opt_mode=2&subopt_id=i1&subopt_data=&subopt_error=";

    auto device = QSharedPointer<DeviceInfoMsg>::create();
    device->setNetType(4);
    device->setNetDesc(QStringLiteral("wifi"));
    device->setCPU(QStringLiteral("cpu1"));
    device->setMemerysize(16384);
    device->setResolutionRatio(QStringLiteral("1920,1080"));
    device->setUserName(QStringLiteral("Ann"));
    QTest::newRow("device") << device.staticCast<ReportMsgBase>()
                            << QSharedPointer<ReportMsgBase>(new ReportMsgBase)
                            << "net=&netdesc=&cpu=cpu1&mem=16384&res=1920,1080&mv=&type=1";

    auto media = QSharedPointer<MediaDeviceInfoMsg>::create();
    media->setCameraType(QStringLiteral("cam"));
    media->sdkType = QStringLiteral("zego");
    QTest::newRow("media-device") << media.staticCast<ReportMsgBase>()
                                  << QSharedPointer<ReportMsgBase>(new ReportMsgBase)
                                  << "cam=cam&mic=&ep=&sk=&net=0&sdk_type=zego&cpu=&mem=0&type=2";

    auto quality = QSharedPointer<NetQualityMsg>::create();
    quality->setChannelAvgDelay(20);
    quality->setChannelMaxDelay(31);
    quality->setTuyaAvgDelay(99);
    quality->extra = QStringLiteral("WS");
    QTest::newRow("net-quality") << quality.staticCast<ReportMsgBase>()
                                 << QSharedPointer<ReportMsgBase>(new ReportMsgBase)
                                 << "channel_delay_avg=20&channel_delay_max=31&sdk_type=&stream_"
                                    "quality=&cpu_usage=0&mem_usage=0&extra=WS&mem_free=10000&"
                                    "memratio=0";
}

void tst_ReportMsg::derivedFields()
{
    QFETCH(QSharedPointer<ReportMsgBase>, msg);
    QFETCH(QSharedPointer<ReportMsgBase>, base);
    QFETCH(QString, expected);
    const int baseLength = base->formatReqPara().size();
    QCOMPARE(msg->formatReqPara().mid(baseLength + 1), expected);
}

void tst_ReportMsg::stallData()
{
    RemoteAVCatonMsg empty;
    QCOMPARE(valueOf(empty.formatReqPara(), "catondata"), QString("[]"));

    RemoteAVCatonMsg msg;
    const qint64 start = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)).toMSecsSinceEpoch();
    msg.catons.append({QStringLiteral("s1"),
                       QStringLiteral("up"),
                       QStringLiteral("down"),
                       QStringLiteral("video"),
                       start,
                       start + 1500});
    msg.catons.append({QStringLiteral("s2"),
                       QStringLiteral("u2"),
                       QStringLiteral("d2"),
                       QStringLiteral("audio"),
                       start,
                       start});
    const QString first = QStringLiteral("{\"caton_time_start\": \"2024-05-06 07:08:09 010\",  "
                                         "\"caton_time_end\": \"2024-05-06 07:08:10 510\",  "
                                         "\"caton_time\": \"1500\",  \"caton_start_ts\": \"%1\", "
                                         "\"caton_end_ts\": \"%2\", \"caton_type\": \"video\", "
                                         "\"streamid\": \"s1\", \"streamupuid\": \"up\", "
                                         "\"streamdownuid\": down }")
                                  .arg(start)
                                  .arg(start + 1500);
    const QString data = valueOf(msg.formatReqPara(), "catondata");
    QVERIFY2(data.startsWith(QLatin1Char('[') + first + QLatin1Char(',')), qPrintable(data));
    QVERIFY(data.endsWith(QStringLiteral("\"streamdownuid\": d2 }]")));
}

void tst_ReportMsg::documentExtra()
{
    OnlineDocMsg generated;
    generated.setDocId(QStringLiteral("doc 1"));
    generated.setDocType(5);
    generated.setDocUrl(QStringLiteral("http://h/p"));
    const QString query = generated.formatReqPara();
    QCOMPARE(valueOf(query, "extra"), encodeUrl(QStringLiteral("docid-doc 1,5")));
    QCOMPARE(keysOf(query).mid(20),
             (QStringList{"opt", "extra", "sdk_type", "docid", "doctype", "docurl"}));
    QCOMPARE(valueOf(query, "docurl"), QString("http://h/p"));

    OnlineDocOpenRetMsg own;
    own.setExtraMsg(QStringLiteral("mine"));
    own.setDuration(300);
    own.setStatus(REPORT_DOCOP_TIMEOUT);
    const QString ownQuery = own.formatReqPara();
    QCOMPARE(valueOf(ownQuery, "extra"), QString("mine"));
    QCOMPARE(keysOf(ownQuery).mid(26), (QStringList{"duration", "status"}));
    QCOMPARE(valueOf(ownQuery, "status"), QString("2"));
}

void tst_ReportMsg::recordModeTexts()
{
    QCOMPARE(getRecordModeStr(ClassController::RecordLocal), QString("local-obs-record"));
    QCOMPARE(getRecordModeStr(ClassController::RecordServerDocument),
             QString("vek-server-record,only-record-document"));
    QCOMPARE(getRecordModeStr(ClassController::RecordServerComposite),
             QString("composite-server-record"));
    QCOMPARE(getRecordModeStr(ClassController::RecordServerFullScreen),
             QString("obs-server-record, fullscreen"));
    QCOMPARE(getRecordModeStr(ClassController::RecordNone), QString("no-record-mode"));
}

QTEST_GUILESS_MAIN(tst_ReportMsg)
#include "tst_reportmsg.moc"
