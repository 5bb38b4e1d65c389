#include "loopbackimsession.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/democontroller/democontroller.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisesimsession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("1001");
// A teacher page's document, with what a JSON string must escape.
const QString kDocument
        = QStringLiteral("{\"remainingTime\":60,\"title\":\"\u00dcnit \\\"3\\\"\\n\"}");

QString envelope(const QString &actor, const QString &command)
{
    return QStringLiteral(R"({"api":"exercises","actorId":"%1","version":"1.0","command":%2})")
            .arg(actor, command);
}

QString commandWithDocument(const QString &cmd, const QString &extra = QString())
{
    QJsonObject command{{"cmd", cmd}, {"needAck", 0}, {"strcmd", kDocument}};
    QString text = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    if (!extra.isEmpty())
        text.insert(text.size() - 1, QLatin1Char(',') + extra);
    return text;
}

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Returns once every notification handed to a tool before it was handled.
void waitForPostedHandlers()
{
    bool passed = false;
    QTimer::singleShot(0, [&passed] { passed = true; });
    QTRY_VERIFY(passed);
}

} // namespace

/*
 * The exercise commands' wire form and their session: what the teacher
 * sends, and what a client makes of what it receives.
 */
class tst_ExercisesImSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sentMessages_data();
    void sentMessages();
    void receivedMessages_data();
    void receivedMessages();
    void simulatedStudentHearsNothing();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<LoopbackImSession> m_channel;
};

void tst_ExercisesImSession::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ExercisesImSession::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","teacher_id":"1001"})"));
    m_user = std::make_unique<User>(QStringLiteral(R"({"id":"1001","type":"teacher"})"));
    m_context->currentUser = m_user.get();
    m_channel = std::make_unique<LoopbackImSession>(kTeacher);
    ImSession::imSession = m_channel.get();
}

void tst_ExercisesImSession::cleanup()
{
    g_simulate_student = false;
    UISettings::soleInstance()->setLanguage(QStringLiteral("en"));
    ImSession::imSession = nullptr;
    m_channel.reset();
    m_context.reset();
    ClientContext::clientContext = nullptr;
    m_user.reset();
}

using Send = void (*)(ExercisesImSession &);
Q_DECLARE_METATYPE(Send)

void tst_ExercisesImSession::sentMessages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QJsonObject>("command");

    const QJsonObject start{{"cmd", "start"},
                            {"needAck", 0},
                            {"strcmd", kDocument},
                            {"bimagehave", true},
                            {"ENName", "Exercises"},
                            {"CHName", QStringLiteral("随堂练习")}};
    QTest::newRow("start to everybody")
            << "en" << Send([](ExercisesImSession &s) { s.exercisesStart(kDocument, true, ""); })
            << "" << start;
    QTest::newRow("start names the tool alike in Chinese")
            << "ch" << Send([](ExercisesImSession &s) { s.exercisesStart(kDocument, true, "u7"); })
            << "u7" << start;
    QTest::newRow("teaching") << "en" << Send([](ExercisesImSession &s) {
        s.exercisesTeaching(kDocument, "");
    }) << "" << QJsonObject{{"cmd", "teaching"}, {"needAck", 0}, {"strcmd", kDocument}};
    QTest::newRow("answer end to one user")
            << "en" << Send([](ExercisesImSession &s) { s.exercisesAnswerEnd(kDocument, "u7"); })
            << "u7" << QJsonObject{{"cmd", "answerend"}, {"needAck", 0}, {"strcmd", kDocument}};
    QTest::newRow("correct answer to its student")
            << "en" << Send([](ExercisesImSession &s) { s.exerciseCorrectAnswer("", "2002"); })
            << "2002" << QJsonObject{{"cmd", "correct"}, {"needAck", 0}, {"strcmd", ""}};
    QTest::newRow("close") << "en" << Send([](ExercisesImSession &s) { s.exercisesClose(); }) << ""
                           << QJsonObject{{"cmd", "close"}, {"needAck", 0}};
}

void tst_ExercisesImSession::sentMessages()
{
    QFETCH(QString, language);
    QFETCH(Send, send);
    QFETCH(QString, target);
    QFETCH(QJsonObject, command);
    UISettings::soleInstance()->setLanguage(language);
    ExercisesImSession session;
    QCOMPARE(session.getApiName(), QStringLiteral("exercises"));

    send(session);

    QCOMPARE(m_channel->messages.size(), 1);
    const LoopbackImSession::Message sent = m_channel->messages.constFirst();
    QCOMPARE(sent.path, QStringLiteral("sendMessageAfterJoin"));
    QCOMPARE(sent.target, target);
    // The document travels as text inside a string, never as an object.
    QCOMPARE(objectOf(sent.message),
             (QJsonObject{{"api", "exercises"},
                          {"actorId", kTeacher},
                          {"version", "1.0"},
                          {"command", command}}));
}

void tst_ExercisesImSession::receivedMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("strcmd");
    QTest::addColumn<bool>("bimagehave");
    QTest::addColumn<QString>("warning");

    const QString parseFailed
            = QStringLiteral("error:ExercisesImSession::dealRecvMessage:parse failed");
    const QString notTeacher = QStringLiteral("not the teacher");
    QTest::newRow("start with a picture answer")
            << envelope(kTeacher, commandWithDocument("start", R"("bimagehave":true)")) << "start"
            << kDocument << true << "";
    QTest::newRow("start without bimagehave") << envelope(kTeacher, commandWithDocument("start"))
                                              << "start" << kDocument << false << "";
    QTest::newRow("start with a bimagehave that is no boolean")
            << envelope(kTeacher, commandWithDocument("start", R"("bimagehave":1)")) << "start"
            << kDocument << false << "";
    QTest::newRow("teaching") << envelope(kTeacher, commandWithDocument("teaching")) << "teaching"
                              << kDocument << false << "";
    QTest::newRow("answer end") << envelope(kTeacher, commandWithDocument("answerend"))
                                << "answerend" << kDocument << false << "";
    QTest::newRow("correct") << envelope(kTeacher, commandWithDocument("correct")) << "correct"
                             << kDocument << false << "";
    QTest::newRow("teaching with a document that is no string")
            << envelope(kTeacher, R"({"cmd":"teaching","strcmd":{"a":1}})") << "teaching"
            << "" << false << "";
    QTest::newRow("close") << envelope(kTeacher, R"({"cmd":"close","needAck":0})") << "close"
                           << "" << false << "";
    QTest::newRow("command name in another case")
            << envelope(kTeacher, commandWithDocument("Start")) << ""
            << "" << false << parseFailed;
    QTest::newRow("unknown command") << envelope(kTeacher, R"({"cmd":"pause"})") << ""
                                     << "" << false << parseFailed;
    QTest::newRow("no command") << QStringLiteral(R"({"api":"exercises","actorId":"1001"})") << ""
                                << "" << false << parseFailed;
    QTest::newRow("not JSON") << QStringLiteral("{\"api\":") << ""
                              << "" << false << parseFailed;
    QTest::newRow("start from a student dropped")
            << envelope(QStringLiteral("2002"), commandWithDocument("start")) << ""
            << "" << false << notTeacher;
    QTest::newRow("close naming no sender dropped")
            << QStringLiteral(R"({"api":"exercises","command":{"cmd":"close"}})") << ""
            << "" << false << notTeacher;
}

void tst_ExercisesImSession::receivedMessages()
{
    QFETCH(QString, message);
    QFETCH(QString, signal);
    QFETCH(QString, warning);
    ExercisesImSession session;
    QStringList heard;
    QString document;
    bool imageHave = false;
    connect(&session,
            &ExercisesImSession::signal_exercisesStart,
            this,
            [&](const QString &strcmd, bool bimagehave) {
                heard << "start";
                document = strcmd;
                imageHave = bimagehave;
            });
    const auto record = [&](const QString &name) {
        return [&, name](const QString &strcmd) {
            heard << name;
            document = strcmd;
        };
    };
    connect(&session, &ExercisesImSession::signal_exercisesTeaching, this, record("teaching"));
    connect(&session, &ExercisesImSession::signal_exercisesAnswerEnd, this, record("answerend"));
    connect(&session, &ExercisesImSession::signal_exerciseCorrectAnswer, this, record("correct"));
    connect(&session, &ExercisesImSession::signal_exercisesClose, this, [&] { heard << "close"; });
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));

    session.onRecvMsg(message);
    QVERIFY(heard.isEmpty()); // handled from the event loop
    waitForPostedHandlers();

    QCOMPARE(heard, signal.isEmpty() ? QStringList() : QStringList{signal});
    QTEST(document, "strcmd");
    QTEST(imageHave, "bimagehave");
}

void tst_ExercisesImSession::simulatedStudentHearsNothing()
{
    g_simulate_student = true;
    ExercisesImSession session;
    QSignalSpy started(&session, &ExercisesImSession::signal_exercisesStart);
    QSignalSpy closed(&session, &ExercisesImSession::signal_exercisesClose);

    session.onRecvMsg(envelope(kTeacher, commandWithDocument("start")));
    session.onRecvMsg(envelope(kTeacher, R"({"cmd":"close"})"));
    waitForPostedHandlers();

    QCOMPARE(started.size(), 0);
    QCOMPARE(closed.size(), 0);
}

QTEST_MAIN(tst_ExercisesImSession)
#include "tst_exercisesimsession.moc"
