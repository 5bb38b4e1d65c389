#include "adapter/imsession/defaultonlinedocsession.h"
#include "logcapture.h"
#include "sessiontestbed.h"

#include <QJsonArray>
#include <QtTest>

#include <functional>
#include <limits>
#include <optional>

// The texts the channel carries for each command, wrapped as the in-class
// session sends them.
static QString onlineDoc(const QString &command)
{
    return QStringLiteral(R"({"api":"onlineDoc", "command": %1, "version": "1.0"})").arg(command);
}

class tst_DefaultOnlineDocSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commandTemplates();
    void guards_data();
    void guards();
    void heldOpensGoOutWhenTheClassStarts();
    void removeForgetsAHeldOpen_data();
    void removeForgetsAHeldOpen();
    void resetForgetsHeldOpens();
    void droppedCommandsUseUpNumbers();
    void numbersRestartAtJoin();
    void realNumbers_data();
    void realNumbers();
    void nonFiniteRatesStayJson_data();
    void nonFiniteRatesStayJson();
    void actorIdPlacement_data();
    void actorIdPlacement();
    void hostileTextsStayValidJson();
    void initializeMakesTheInstance();

private:
    // Every command operation once, with the given texts.
    void callEveryCommand(const QString &docId = "d1",
                          const QString &text = "t",
                          const QString &actorId = "42");
    QStringList recordedCmds();

    std::optional<SessionTestBed> m_bed;
    std::optional<DefaultOnlineDocSession> m_docs;
};

void tst_DefaultOnlineDocSession::init()
{
    m_bed.emplace();
    m_docs.emplace();
}

void tst_DefaultOnlineDocSession::cleanup()
{
    m_docs.reset();
    m_bed.reset();
}

void tst_DefaultOnlineDocSession::callEveryCommand(const QString &docId,
                                                   const QString &text,
                                                   const QString &actorId)
{
    DefaultOnlineDocSession &docs = *m_docs;
    docs.updateDocGeometry(docId, true, false, QRect(1, 2, 30, 40), 800, "");
    docs.updateAVDocControl(docId, 1, 2500, "", 1.5f);
    docs.requestAVDocProgress(docId, text, "t1");
    docs.feedbackAVDocProgress(docId, 2500, text, "s1");
    docs.openDoc(docId, DocType::PPT, text, text, {text}, "");
    docs.removeDoc(docId, "");
    docs.gotoDocPage(docId, 3, 1, "");
    docs.docPageScroll(docId, 3, 0.25, "");
    docs.activateDoc(docId, "");
    docs.requestDocSync(docId, text, text, "t1");
    docs.syncNoteMode(docId, actorId, text, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "");
    docs.syncNotePos(docId,
                     actorId,
                     text,
                     QRect(QPoint(5, 6), QPoint(104, 55)),
                     1,
                     2,
                     3,
                     4,
                     5,
                     6,
                     7,
                     8,
                     9,
                     10,
                     "s1");
    docs.syncNoteState(docId, actorId, text, 2, 1, "s1");
}

QStringList tst_DefaultOnlineDocSession::recordedCmds()
{
    QStringList cmds;
    for (const LoopbackImSession::Message &command : m_bed->session().messages) {
        const QJsonObject object = SessionTestBed::commandOf(command.message);
        cmds.append(QStringLiteral("%1#%2").arg(object.value("cmd").toString(),
                                                object.value("requestID").toVariant().toString()));
    }
    return cmds;
}

void tst_DefaultOnlineDocSession::commandTemplates()
{
    m_bed->session().inclassOpen = true;
    m_docs->updateDocGeometry("d1", false, true, QRect(QPoint(10, 20), QPoint(109, 69)), 800, "");
    callEveryCommand();

    struct Expected
    {
        QString path;
        QString message;
        QString target;
    };
    const QList<Expected> expected{
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 1,"needAck": 0,"cmd": "updateDocGeometry","docID": "d1","fullScreen": 0,"x": 10, "y": 20, "w": 100, "h": 50, "cw": 800, "fixed": 1})"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 2,"needAck": 0,"cmd": "updateDocGeometry","docID": "d1","fullScreen": 1,"x": 1, "y": 2, "w": 30, "h": 40, "cw": 800, "fixed": 0})"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 3,"needAck": 0,"cmd": "updateAVDocControl","docID": "d1","playState": 1,"position": 2500,"playbackRate": 1.5 })"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 4,"needAck": 0,"cmd": "requestAVDocProgress","docID": "d1","from": "t"})"),
             "t1"},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 5,"needAck": 0,"cmd": "feedbackAVDocProgress","docID": "d1","from": "t","position": 2500})"),
             "s1"},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 6,"needAck": 0,"cmd": "openDoc","docID": "d1","docType": 1,"docUrl": "t","docName": "t","backupUrls":["t"]})"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(R"({"requestID": 7,"needAck": 0,"cmd": "removeDoc","docID": "d1"})"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 8,"needAck": 0,"cmd": "gotoDocPage","docID": "d1","pageIndex": 3,"stepIndex": 1,"actorId": "u1","roles": "teacher"})"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 9,"needAck": 0,"cmd": "scrollPage","docID": "d1","pageIndex": 3,"rate": 0.25})"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(R"({"requestID": 10,"needAck": 0,"cmd": "activateDoc","docID": "d1"})"),
             ""},
            {"sendOnlineDocCmd",
             onlineDoc(
                     R"({"requestID": 11,"needAck": 0,"cmd": "requestDocSync","docID": "d1","aspects": "t","from": "t"})"),
             "t1"},
            {"sendOnlineDocCmdDirect",
             onlineDoc(
                     R"({"requestID": 12,"needAck": 0,"cmd": "syncNoteMode","docID": "d1","actorId": 42,"actorType": "t","mode": "1","pw": "2","ph": "3","pcw": "4","pch": "5","cw": "6","ch": "7","p_w": "8","p_h": "9","sdw": "10","sdh": "11","version":1.0})"),
             ""},
            // The integers come scroll offsets first, cw and ch last.
            {"sendOnlineDocCmdDirect",
             onlineDoc(
                     R"({"requestID": 13,"needAck": 0,"cmd": "syncNotePos","docID": "d1","actorId": 42,"actorType": "t","x": 5, "y": 6, "w": 100, "h": 50, "cw": 9, "ch": 10, "p_x": 3, "p_y": 4, "p_w": 5, "p_h": 6, "contentw": 7, "contenth": 8, "scroll_x_offset": 1, "scroll_y_offset": 2, "version":1.0})"),
             "s1"},
            {"sendOnlineDocCmdDirect",
             onlineDoc(
                     R"({"requestID": 14,"needAck": 0,"cmd": "syncNoteState","docID": "d1","actorId": "42","actorType": "t","page": 2,"notestate": 1,"version":1.0})"),
             "s1"},
    };
    const QList<LoopbackImSession::Message> &commands = m_bed->messages();
    QCOMPARE(commands.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(commands.at(i).message, expected.at(i).message);
        QCOMPARE(commands.at(i).path, expected.at(i).path);
        QCOMPARE(commands.at(i).target, expected.at(i).target);
        QVERIFY(!commands.at(i).dropIfOffline);
        QVERIFY2(!SessionTestBed::commandOf(commands.at(i).message).isEmpty(),
                 qPrintable(commands.at(i).message));
    }
}

void tst_DefaultOnlineDocSession::guards_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("experienceLesson");
    QTest::addColumn<QStringList>("sent");

    const QStringList notes{"syncNoteMode", "syncNotePos", "syncNoteState"};
    const QStringList always{"updateDocGeometry",
                             "updateAVDocControl",
                             "requestAVDocProgress",
                             "feedbackAVDocProgress"};
    QTest::newRow("small-class") << int(AppModeSmallClass) << false
                                 << always
                                            + QStringList{"openDoc",
                                                          "removeDoc",
                                                          "gotoDocPage",
                                                          "scrollPage",
                                                          "activateDoc",
                                                          "requestDocSync"}
                                            + notes;
    // Refused commands take no number: the sent ones stay gap-free.
    QTest::newRow("large-class") << int(AppModeLargeClass) << false << notes;
    QTest::newRow("large-experience") << int(AppModeLargeClass) << true << notes;
    QTest::newRow("experience-lesson")
            << int(AppMode1vs1) << true
            << always + QStringList{"activateDoc", "requestDocSync"} + notes;
}

void tst_DefaultOnlineDocSession::guards()
{
    QFETCH(int, appMode);
    QFETCH(bool, experienceLesson);
    QFETCH(QStringList, sent);
    m_bed->context().appMode = appMode;
    if (experienceLesson)
        m_bed->setExperienceLesson();
    m_bed->session().inclassOpen = true;

    callEveryCommand();
    m_docs->enableSend();

    QStringList expected;
    for (int i = 0; i < sent.size(); ++i)
        expected.append(QStringLiteral("%1#%2").arg(sent.at(i)).arg(i + 1));
    QCOMPARE(recordedCmds(), expected);
    QCOMPARE(m_docs->enabled(), appMode != AppModeLargeClass);
}

void tst_DefaultOnlineDocSession::heldOpensGoOutWhenTheClassStarts()
{
    DefaultOnlineDocSession &docs = *m_docs;
    docs.openDoc("d1", DocType::PPT, "u/d1", "One", {}, "");
    docs.openDoc("d2", DocType::WebPPT, "u/d2", "Two", {"b/1", "b/2"}, "");
    docs.openDoc("m2", DocType::Video, "u/m2", "Film", {}, "");
    docs.openDoc("m1", DocType::Audio, "u/m1", "Song", {}, "");
    docs.openDoc("m1", DocType::Audio, "u/m1b", "Song again", {}, "");
    docs.openDoc("d3", DocType::PPT, "u/d3", "For one", {}, "s1");
    docs.gotoDocPage("d2", 1, 0, "");
    QVERIFY(m_bed->messages().isEmpty());

    m_bed->session().inclassOpen = true;
    docs.enableSend();
    const QStringList expected{
            onlineDoc(
                    R"({"requestID": 2,"needAck": 0,"cmd": "openDoc","docID": "d2","docType": 5,"docUrl": "u\/d2","docName": "Two","backupUrls":["b/1","b/2"]})"),
            onlineDoc(
                    R"({"requestID": 5,"needAck": 0,"cmd": "openDoc","docID": "m1","docType": 8,"docUrl": "u\/m1b","docName": "Song again","backupUrls":[]})"),
            onlineDoc(
                    R"({"requestID": 3,"needAck": 0,"cmd": "openDoc","docID": "m2","docType": 7,"docUrl": "u\/m2","docName": "Film","backupUrls":[]})"),
    };
    QStringList messages;
    for (const LoopbackImSession::Message &command : m_bed->messages()) {
        QCOMPARE(command.path, QString("sendOnlineDocCmd"));
        QCOMPARE(command.target, QString());
        messages.append(command.message);
    }
    QCOMPARE(messages, expected);

    m_bed->messages().clear();
    docs.enableSend();
    QVERIFY(m_bed->messages().isEmpty());
}

void tst_DefaultOnlineDocSession::removeForgetsAHeldOpen_data()
{
    QTest::addColumn<QString>("docId");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("held-main") << "d2"
                               << "" << QStringList{"m1", "m2"};
    QTest::newRow("replaced-main") << "d1"
                                   << "" << QStringList{"d2", "m1", "m2"};
    QTest::newRow("held-media") << "m1"
                                << "" << QStringList{"d2", "m2"};
    QTest::newRow("unknown") << "x"
                             << "" << QStringList{"d2", "m1", "m2"};
    QTest::newRow("to-one-user") << "d2"
                                 << "s1" << QStringList{"d2", "m1", "m2"};
}

void tst_DefaultOnlineDocSession::removeForgetsAHeldOpen()
{
    QFETCH(QString, docId);
    QFETCH(QString, target);
    DefaultOnlineDocSession &docs = *m_docs;
    docs.openDoc("d1", DocType::PPT, "", "", {}, "");
    docs.openDoc("d2", DocType::PPT, "", "", {}, "");
    docs.openDoc("m2", DocType::Video, "", "", {}, "");
    docs.openDoc("m1", DocType::Audio, "", "", {}, "");
    docs.removeDoc(docId, target);

    docs.enableSend();
    QStringList sent;
    for (const LoopbackImSession::Message &command : m_bed->messages()) {
        const QJsonObject object = SessionTestBed::commandOf(command.message);
        QCOMPARE(object.value("cmd").toString(), QString("openDoc"));
        sent.append(object.value("docID").toString());
    }
    QTEST(sent, "sent");
}

void tst_DefaultOnlineDocSession::resetForgetsHeldOpens()
{
    m_docs->openDoc("d1", DocType::PPT, "", "", {}, "");
    m_docs->openDoc("m1", DocType::Audio, "", "", {}, "");
    m_docs->reset();
    m_docs->enableSend();
    QVERIFY(m_bed->messages().isEmpty());
}

void tst_DefaultOnlineDocSession::droppedCommandsUseUpNumbers()
{
    // Before the class starts paging, scrolling and activating are lost, the
    // rest goes to the in-class session to hold.
    m_docs->gotoDocPage("d1", 1, 0, "");
    m_docs->docPageScroll("d1", 1, 0.5, "");
    m_docs->activateDoc("d1", "");
    m_docs->openDoc("d1", DocType::PPT, "", "", {}, "s1");
    m_docs->removeDoc("d1", "s1");
    m_docs->updateDocGeometry("d1", false, false, QRect(), 0, "");
    m_docs->syncNoteState("d1", "u1", "teacher", 0, 1, "");
    QCOMPARE(recordedCmds(), (QStringList{"updateDocGeometry#6", "syncNoteState#7"}));
}

void tst_DefaultOnlineDocSession::numbersRestartAtJoin()
{
    QCOMPARE(m_docs->getNextRequestID(), 1);
    QCOMPARE(m_docs->getNextRequestID(), 2);
    m_bed->session().join("u1", "Ann", "teacher", "app", "c10");
    QCOMPARE(m_docs->getNextRequestID(), 1);

    // Document numbers run for the program's run.
    QCOMPARE(m_docs->getNextOnlineDocID(), 0);
    QCOMPARE(m_docs->getNextOnlineDocID(), 1);
    m_docs->reset();
    QCOMPARE(m_docs->getNextOnlineDocID(), 2);
}

void tst_DefaultOnlineDocSession::realNumbers_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("written");

    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("third") << 4.0 / 3.0 << "1.33333";
    QTest::newRow("tiny") << 1e-7 << "1e-07";
    QTest::newRow("large") << 1234567.0 << "1.23457e+06";
    QTest::newRow("negative") << -0.25 << "-0.25";
}

void tst_DefaultOnlineDocSession::realNumbers()
{
    QFETCH(double, rate);
    QFETCH(QString, written);
    m_bed->session().inclassOpen = true;
    m_docs->docPageScroll("d1", 0, rate, "");
    m_docs->updateAVDocControl("d1", 0, 0, "", float(rate));

    const QList<LoopbackImSession::Message> &commands = m_bed->messages();
    QCOMPARE(commands.size(), 2);
    QVERIFY(commands.at(0).message.contains(QStringLiteral(R"("rate": %1})").arg(written)));
    QVERIFY(commands.at(1).message.contains(
            QStringLiteral(R"("playbackRate": %1 })").arg(written)));
    QCOMPARE(SessionTestBed::commandOf(commands.at(0).message).value("rate").toDouble(),
             written.toDouble());
}

void tst_DefaultOnlineDocSession::nonFiniteRatesStayJson_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
}

// JSON has no nan or inf: the scroll goes out at the top, the playback at
// normal speed, and the log says so.
void tst_DefaultOnlineDocSession::nonFiniteRatesStayJson()
{
    QFETCH(double, rate);
    m_bed->session().inclassOpen = true;
    LogCapture log;

    m_docs->docPageScroll("d1", 3, rate, "");
    m_docs->updateAVDocControl("d1", 1, 40, "", float(rate));

    const QList<LoopbackImSession::Message> &commands = m_bed->messages();
    QCOMPARE(commands.size(), 2);
    const QJsonObject scroll = SessionTestBed::commandOf(commands.at(0).message);
    const QJsonObject playback = SessionTestBed::commandOf(commands.at(1).message);
    QCOMPARE(scroll.value("pageIndex").toInt(), 3);
    QVERIFY(scroll.value("rate").isDouble());
    QCOMPARE(scroll.value("rate").toDouble(), 0.0);
    QCOMPARE(playback.value("position").toInt(), 40);
    QVERIFY(playback.value("playbackRate").isDouble());
    QCOMPARE(playback.value("playbackRate").toDouble(), 1.0);
    QCOMPARE(log.count("rate is not a finite number", QtWarningMsg), 1);
    QCOMPARE(log.count("playbackRate is not a finite number", QtWarningMsg), 1);
}

void tst_DefaultOnlineDocSession::actorIdPlacement_data()
{
    QTest::addColumn<QString>("actorId");
    QTest::addColumn<bool>("bare");

    QTest::newRow("digits") << "10086" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("fifteen-digits") << "123456789012345" << true;
    QTest::newRow("sixteen-digits") << "1234567890123456" << false;
    QTest::newRow("leading-zero") << "007" << false;
    QTest::newRow("letters") << "u1" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("quote") << "1\",\"x\":\"2" << false;
}

void tst_DefaultOnlineDocSession::actorIdPlacement()
{
    QFETCH(QString, actorId);
    QFETCH(bool, bare);
    m_docs->syncNoteMode("d1", actorId, "student", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
    m_docs->syncNotePos("d1", actorId, "student", QRect(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
    m_docs->syncNoteState("d1", actorId, "student", 0, 0, "");

    const QList<LoopbackImSession::Message> &commands = m_bed->messages();
    QCOMPARE(commands.size(), 3);
    for (int i = 0; i < commands.size(); ++i) {
        const QJsonObject command = SessionTestBed::commandOf(commands.at(i).message);
        QVERIFY2(!command.isEmpty(), qPrintable(commands.at(i).message));
        QCOMPARE(command.keys().size(), i == 2 ? 9 : i == 0 ? 18 : 21);
        const QJsonValue value = command.value("actorId");
        // syncNoteState always quotes the id.
        QCOMPARE(value.isDouble(), bare && i < 2);
        QCOMPARE(value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString(),
                 actorId);
    }
}

void tst_DefaultOnlineDocSession::hostileTextsStayValidJson()
{
    // A quote, a backslash, a control character and a placeholder of a later
    // value: each stays the one text it was.
    const QString text = QStringLiteral("A\"B\\C\n%4 /x");
    m_bed->session().inclassOpen = true;
    m_bed->user().id = text;
    m_bed->user().type = text;
    callEveryCommand(text, text, text);

    const QList<LoopbackImSession::Message> &commands = m_bed->messages();
    QCOMPARE(commands.size(), 13);
    for (const LoopbackImSession::Message &recorded : commands) {
        const QJsonObject command = SessionTestBed::commandOf(recorded.message);
        QVERIFY2(!command.isEmpty(), qPrintable(recorded.message));
        QCOMPARE(command.value("docID").toString(), text);
        for (const char *key :
             {"from", "docUrl", "docName", "aspects", "actorId", "actorType", "roles"}) {
            if (command.contains(key))
                QCOMPARE(command.value(key).toString(), text);
        }
    }
    const QJsonObject open = SessionTestBed::commandOf(commands.at(4).message);
    QCOMPARE(open.value("backupUrls").toArray(), QJsonArray{text});
}

void tst_DefaultOnlineDocSession::initializeMakesTheInstance()
{
    QCOMPARE(OnlineDocSession::instance(), nullptr);
    DefaultOnlineDocSession::initialize();
    QVERIFY(qobject_cast<DefaultOnlineDocSession *>(OnlineDocSession::instance()));
    DefaultOnlineDocSession::initialize();
    QVERIFY(OnlineDocSession::instance());

    // Without an in-class session nothing is sent, and nothing breaks.
    ImSession::imSession = nullptr;
    OnlineDocSession::instance()->openDoc("d1", DocType::PPT, "", "", {}, "");
    OnlineDocSession::instance()->syncNoteState("d1", "u1", "teacher", 0, 1, "");
    OnlineDocSession::instance()->enableSend();
    QVERIFY(m_bed->messages().isEmpty());
}

QTEST_GUILESS_MAIN(tst_DefaultOnlineDocSession)
#include "tst_defaultonlinedocsession.moc"
