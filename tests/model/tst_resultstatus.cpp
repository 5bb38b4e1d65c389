#include "model/classentry.h"

#include <QtTest>

class tst_ResultStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusPart_data();
    void statusPart();
    void emptyReply();
    void translateStatus_data();
    void translateStatus();
    void classStatusFields();
    void failedReplyStillFillsFields();
    void otherRecords();
};

void tst_ResultStatus::statusPart_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("ok") << R"({"status":"ok","message":"m"})" << int(BSRC_OK) << "";
    QTest::newRow("capital-ok") << R"({"status":"OK","message":"no"})" << int(BSRC_SERVER_ERROR)
                                << "no";
    QTest::newRow("number-one") << R"({"status":1})" << int(BSRC_SERVER_ERROR) << "";
    QTest::newRow("not-object") << "[1]" << int(BSRC_SERVER_ERROR) << "parse error";
    QTest::newRow("garbage") << "<html>" << int(BSRC_SERVER_ERROR) << "parse error";
}

void tst_ResultStatus::statusPart()
{
    QFETCH(QString, reply);
    QFETCH(int, type);
    QFETCH(QString, message);
    ResultStatus plain;
    plain.parse(reply);
    QCOMPARE(plain.type, type);
    QCOMPARE(plain.message, message);
    UploadPicResult derived;
    derived.parse(reply);
    QCOMPARE(derived.type, type);
}

void tst_ResultStatus::emptyReply()
{
    ResultStatus plain;
    plain.parse(QString());
    QCOMPARE(plain.type, int(BSRC_NETWORK_ERROR));
    ClassActionResult derived;
    derived.parse(QString());
    QCOMPARE(derived.type, int(BSRC_SERVER_ERROR));
    QCOMPARE(derived.message, QString("parse error"));
}

void tst_ResultStatus::translateStatus_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("status");
    QTest::newRow("ongoing") << R"({"status":1})" << 2;
    QTest::newRow("finished") << R"({"status":2})" << 3;
    QTest::newRow("negative") << R"({"status":-1})" << 0;
    QTest::newRow("too-large") << R"({"status":7})" << 0;
    QTest::newRow("absent") << "{}" << 1;
}

void tst_ResultStatus::translateStatus()
{
    QFETCH(QString, data);
    QFETCH(int, status);
    ClassStatusResult result;
    result.parse(QString(R"({"status":"ok","data":%1})").arg(data));
    QCOMPARE(result.status, status);
}

void tst_ResultStatus::classStatusFields()
{
    const QString reply
            = R"({"status":"ok","time":"2021-01-02 03:04:05","data":{"id":"c1","app_id":7,)"
              R"("room_id":"r","start_time":"2021-01-02 09:00:00","institution_id":"12",)"
              R"("record_mode":1,"command":"cmd"},"students":[{"id":"s1"},{"id":"s2"}]})";
    ClassStatusResult result;
    QCOMPARE(result.classType, QString("1"));
    result.parse(reply);
    QVERIFY(result.isOk());
    QCOMPARE(result.time, QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(result.id, QString("c1"));
    QCOMPARE(result.appId, QString("7"));
    QCOMPARE(result.classType, QString());
    QCOMPARE(result.startTime, QDateTime(QDate(2021, 1, 2), QTime(9, 0)));
    QVERIFY(!result.endTime.isValid());
    QCOMPARE(result.institutionId, 12);
    QCOMPARE(result.recordMode, 1);
    QCOMPARE(result.command, QString("cmd"));
    QCOMPARE(result.students.size(), 2);
    result.parse(reply);
    QCOMPARE(result.students.size(), 4);
}

void tst_ResultStatus::failedReplyStillFillsFields()
{
    ClassActionResult result;
    result.parse(R"({"status":"fail","message":"busy","data":{"status":1,"room_id":"r9"}})");
    QCOMPARE(result.type, int(BSRC_SERVER_ERROR));
    QCOMPARE(result.message, QString("busy"));
    QCOMPARE(result.status, 2);
    QCOMPARE(result.roomId, QString("r9"));
}

void tst_ResultStatus::otherRecords()
{
    for (const auto &[data, joinMode] : {std::pair{"{\"join_mode\":1}", 1},
                                         std::pair{"{\"join_mode\":0}", 2},
                                         std::pair{"{\"join_mode\":2}", 2},
                                         std::pair{"{}", 2}}) {
        InstitutionInfoResult institution;
        institution.parse(QString(R"({"status":"ok","data":%1})").arg(data));
        QCOMPARE(institution.joinMode, joinMode);
    }
    RoomMemberCountResult count;
    count.parse(R"({"status":"ok","data":"17"})");
    QCOMPARE(count.count, 17);
    StudentListResult students;
    students.parse(R"({"status":"ok","data":[1,"b"]})");
    QCOMPARE(students.studentIds, QStringList({"1", "b"}));
    LightWeightClassStatusResult light;
    light.parse(R"({"status":"ok","data":{"institution_id":3,"lesson_type":4,"sdk_type":"trtc"}})");
    QCOMPARE(light.institutionId, 3);
    QCOMPARE(light.lessonType, 4);
    QCOMPARE(light.sdkType, QString("trtc"));
    UploadPicResult picture;
    picture.parse(R"({"status":"ok","data":"not an object"})");
    QVERIFY(picture.isOk());
    QCOMPARE(picture.oss, QString());
}

QTEST_GUILESS_MAIN(tst_ResultStatus)
#include "tst_resultstatus.moc"
