#include "adapter/imsession/streamcontrolmessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// The member names of an object text in the order they are written.
QStringList memberOrder(const QString &text)
{
    QStringList keys;
    int depth = 0;
    const QRegularExpression key(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\"\\s*:"));
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '"') {
            const QRegularExpressionMatch match
                    = key.match(text,
                                i,
                                QRegularExpression::NormalMatch,
                                QRegularExpression::AnchoredMatchOption);
            if (match.hasMatch()) {
                if (depth == 1)
                    keys.append(match.captured(1));
                i = match.capturedEnd() - 1;
            } else {
                // Skip a string value.
                for (++i; i < text.size() && text.at(i) != '"'; ++i) {
                    if (text.at(i) == '\\')
                        ++i;
                }
            }
        }
    }
    return keys;
}

QJsonObject parse(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning() << "invalid JSON:" << text << error.errorString();
    return document.object();
}

const StreamControlMessages::Publisher kAnn{"app1", "room1", "42", "student", "A\"n\\n"};

} // namespace

class tst_StreamControlMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addStreamForms_data();
    void addStreamForms();
    void valuesStayInsideTheirStrings();
    void rawValues_data();
    void rawValues();
    void resetMark_data();
    void resetMark();
    void shortMuteVideoId_data();
    void shortMuteVideoId();
    void numbersAndFlags();
};

void tst_StreamControlMessages::addStreamForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<QString>("streamType");
    QTest::addColumn<QString>("playMode");
    QTest::newRow("own") << StreamControlMessages::addStream(kAnn, "s1", 1, 2, "zego", true)
                         << QStringList{"streamService", "newScreenShare", "version"} << "1"
                         << "2";
    QTest::newRow("large-class") << StreamControlMessages::addLargeClassStream(
            kAnn, "s1", "screen", "teacher", "h5", 1)
                                 << QStringList{"screenStreamUrl",
                                                "teacherStreamUrl",
                                                "h5MixStreamUrl",
                                                "teacherstreamfillmode",
                                                "version"}
                                 << "7"
                                 << "1";
    QTest::newRow("player") << StreamControlMessages::addPlayerStream(kAnn, "s1", 4, 1)
                            << QStringList{"version"} << "4"
                            << "1";
}

void tst_StreamControlMessages::addStreamForms()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tail);
    const QStringList head{"api",
                           "appId",
                           "roomId",
                           "actorId",
                           "streamUrl",
                           "streamType",
                           "playMode",
                           "actorType",
                           "actorName"};
    QCOMPARE(memberOrder(text), head + tail);
    const QJsonObject object = parse(text);
    QCOMPARE(object.value("api"), QJsonValue("addStream"));
    QCOMPARE(object.value("actorName"), QJsonValue(kAnn.actorName));
    QTEST(object.value("streamType").toString(), "streamType");
    QTEST(object.value("playMode").toString(), "playMode");
    QCOMPARE(object.value("version"), QJsonValue(1));
}

void tst_StreamControlMessages::valuesStayInsideTheirStrings()
{
    // Every text value is escaped, not only display names.
    const QString hostile = "x\", \"api\": \"removeStream";
    const QJsonObject reject = parse(StreamControlMessages::rejectTalk(hostile, "42", hostile));
    QCOMPARE(reject.value("api"), QJsonValue("rejectTalk"));
    QCOMPARE(reject.value("reason"), QJsonValue(hostile));
    QCOMPARE(reject.value("actorName"), QJsonValue(hostile));
    const QJsonObject share = parse(StreamControlMessages::screenshare(hostile, "%1%2", hostile));
    QCOMPARE(share.value("api"), QJsonValue("screenshare"));
    QCOMPARE(share.value("param"), QJsonValue("%1%2"));
    QCOMPARE(share.value("actorId"), QJsonValue(hostile));
    const QJsonObject read
            = parse(StreamControlMessages::onlineRead("start", hostile, "a\\b", 5, 1));
    QCOMPARE(read.value("command").toObject().value("id"), QJsonValue(hostile));
    QCOMPARE(read.value("command").toObject().value("args").toObject().value("time"),
             QJsonValue("5"));
}

void tst_StreamControlMessages::rawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QJsonValue>("read");
    QTest::newRow("object") << R"({"upFps": 15})" << QJsonValue(QJsonObject{{"upFps", 15}});
    QTest::newRow("array") << "[1, 2]" << QJsonValue(QJsonArray{1, 2});
    QTest::newRow("not-json") << R"(1, "api": "x")" << QJsonValue(R"(1, "api": "x")");
    QTest::newRow("empty") << "" << QJsonValue("");
}

void tst_StreamControlMessages::rawValues()
{
    QFETCH(QString, raw);
    QFETCH(QJsonValue, read);
    const QJsonObject quality = parse(StreamControlMessages::updateStreamQuality("s1", 3, raw));
    QCOMPARE(quality.value("qos"), read);
    QCOMPARE(quality.value("api"), QJsonValue("updateStreamQuality"));
    QCOMPARE(quality.value("quality"), QJsonValue("3"));
    const QJsonObject check = parse(StreamControlMessages::checkDevices(raw, "42", "teacher"));
    QCOMPARE(check.value("command"), read);
    QCOMPARE(check.value("api"), QJsonValue("checkDevices"));
}

void tst_StreamControlMessages::resetMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");
    QTest::newRow("flat") << R"({"api":"addStream", "version": 1})"
                          << R"({"api":"addStream", "version": 1, "for": "reset"})";
    QTest::newRow("brace-in-name") << R"({"actorName": "a}b"})"
                                   << R"({"actorName": "a}b", "for": "reset"})";
    QTest::newRow("nested") << R"({"qos": {"a": 1}})"
                            << R"({"qos": {"a": 1}, "for": "reset"})";
    QTest::newRow("no-object") << "text"
                               << "text";
}

void tst_StreamControlMessages::resetMark()
{
    QFETCH(QString, text);
    QFETCH(QString, marked);
    const QString result = StreamControlMessages::withResetMark(text);
    QCOMPARE(result, marked);
    if (text.startsWith('{'))
        QCOMPARE(parse(result).value("for"), QJsonValue("reset"));
}

void tst_StreamControlMessages::shortMuteVideoId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits")
            << "42"
            << R"({"api":"muteVideo", "actorId": 42, "muted": 1, "version": "1.0"})";
    QTest::newRow("letters")
            << "u5"
            << R"({"api":"muteVideo", "actorId": "u5", "muted": 1, "version": "1.0"})";
    QTest::newRow("quote")
            << "1\""
            << R"({"api":"muteVideo", "actorId": "1\"", "muted": 1, "version": "1.0"})";
}

void tst_StreamControlMessages::shortMuteVideoId()
{
    QFETCH(QString, id);
    const QString text = StreamControlMessages::syncStateMuteVideo(id);
    QTEST(text, "text");
    QVERIFY(!parse(text).isEmpty());
}

void tst_StreamControlMessages::numbersAndFlags()
{
    const QJsonObject authorize = parse(StreamControlMessages::authorizeStream("7", 1, false, 1));
    QCOMPARE(
            memberOrder(StreamControlMessages::authorizeStream("7", 1, false, 1)),
            (QStringList{
                    "api", "actorId", "streamType", "prompt", "teacherstreamfillmode", "version"}));
    QCOMPARE(authorize.value("prompt"), QJsonValue(0));
    QCOMPARE(authorize.value("streamType"), QJsonValue(1));
    QCOMPARE(authorize.value("version"), QJsonValue("1.0"));
    QCOMPARE(parse(StreamControlMessages::bmirror(true)).value("value"), QJsonValue(1));
    QCOMPARE(
            StreamControlMessages::changeStream("s1", 2, 3),
            QStringLiteral(
                    R"({"api":"changeStream", "streamUrl": "s1", "streamType": "2", "playMode": "3"})"));
    const QJsonObject status
            = parse(StreamControlMessages::updateStreamDeviceStatus(kAnn, "s1", 2, 3));
    QCOMPARE(memberOrder(StreamControlMessages::updateStreamDeviceStatus(kAnn, "s1", 2, 3)),
             (QStringList{"api",
                          "appId",
                          "roomId",
                          "actorId",
                          "streamUrl",
                          "streamType",
                          "status",
                          "version"}));
    QCOMPARE(status.value("status"), QJsonValue("3"));
    QCOMPARE(status.value("version"), QJsonValue(1));
}

QTEST_GUILESS_MAIN(tst_StreamControlMessages)
#include "tst_streamcontrolmessages.moc"
