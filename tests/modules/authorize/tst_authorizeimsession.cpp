#include "classtoolroom.h"
#include "reportrecorder.h"

#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/authorize/authorizeimsession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("1001");
const QString kHolder = QStringLiteral("2001");
const QString kOther = QStringLiteral("2002");
const QString kThird = QStringLiteral("2003");

QString envelope(const QString &actor, const QString &command)
{
    return QStringLiteral(R"({"api":"authorizeCoursware","actorId":"%1","version":"1.0",)"
                          R"("command":%2})")
            .arg(actor, command);
}

QString change(const QString &actor, const QString &list)
{
    return envelope(actor,
                    QStringLiteral(R"({"cmd":"change","needAck":1,"studentidlist":%1})").arg(list));
}

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

/*
 * The courseware right on the wire and in every client's copy of the user
 * states: the teacher's change, what each client makes of it, and the
 * acknowledgements the teacher receives.
 */
class tst_AuthorizeImSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sentChange_data();
    void sentChange();
    void receivedChange_data();
    void receivedChange();
    void changeWithoutOwnStateIsIgnored();
    void acknowledgement_data();
    void acknowledgement();

private:
    // The class's roster and states as the client logged in as selfId sees
    // them, kHolder holding the right.
    void enterClassAs(const QString &selfId, const QString &type);
    // Delivers text and waits until the session has handled it.
    void deliver(AuthorizeImSession &session, const QString &text);

    std::unique_ptr<ClassToolRoom> m_room;
};

void tst_AuthorizeImSession::init()
{
    qRegisterMetaType<const UserState *>();
    m_room = std::make_unique<ClassToolRoom>();
}

void tst_AuthorizeImSession::cleanup()
{
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
    m_room.reset();
}

void tst_AuthorizeImSession::enterClassAs(const QString &selfId, const QString &type)
{
    m_room->becomeUser(selfId, type);
    UserManager *users = UserManager::soleInstance;
    users->addSelf(selfId, "Self", type, "", "", "", "", "");
    if (selfId != kTeacher)
        users->addUser(kTeacher, "Tess", "teacher", "", "");
    for (const QString &id : {kHolder, kOther, kThird}) {
        users->addStudent(id, "Student " + id, "", "");
        users->getUserState(id);
    }
    users->getUserState(kTeacher);
    users->getUserState(kHolder)->setAuthorizeCoursware(true);
}

void tst_AuthorizeImSession::deliver(AuthorizeImSession &session, const QString &text)
{
    // The session handles a message on a later turn of the event loop; a
    // zero timer queued after it runs once it was handled.
    bool handled = false;
    session.onRecvMsg(text);
    QTimer::singleShot(0, &session, [&handled] { handled = true; });
    QTRY_VERIFY(handled);
}

void tst_AuthorizeImSession::sentChange_data()
{
    QTest::addColumn<QString>("studentIds");

    QTest::newRow("grant") << kOther;
    QTest::newRow("take back") << QString();
}

void tst_AuthorizeImSession::sentChange()
{
    QFETCH(QString, studentIds);
    AuthorizeImSession session(kTeacher);
    QCOMPARE(session.getApiName(), QStringLiteral("authorizeCoursware"));

    session.authorizeCourswareChange(studentIds);

    QCOMPARE(m_room->channel().messages.size(), 1);
    const LoopbackImSession::Message sent = m_room->channel().messages.constFirst();
    QCOMPARE(sent.path, QStringLiteral("sendMessageAfterJoin"));
    QCOMPARE(sent.target, QString());
    // No ordering header: the message goes over the channel alone.
    QCOMPARE(objectOf(sent.message),
             (QJsonObject{{"api", "authorizeCoursware"},
                          {"actorId", kTeacher},
                          {"version", "1.0"},
                          {"command",
                           QJsonObject{{"cmd", "change"},
                                       {"needAck", 1},
                                       {"studentidlist", QJsonArray{studentIds}}}}}));
}

void tst_AuthorizeImSession::receivedChange_data()
{
    QTest::addColumn<QString>("selfId");
    QTest::addColumn<QString>("message");
    // The acknowledgement sent, as its list in JSON; empty for none.
    QTest::addColumn<QString>("ack");
    // signal_userAuthorizedCoursware of every state, as "<id> <right>".
    QTest::addColumn<QStringList>("changes");
    // Who holds the right afterwards; empty for nobody.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("warning");

    const QStringList moved{kHolder + " false", kOther + " true"};
    const QStringList cleared{kHolder + " false"};
    const QString grantOther = change(kTeacher, QStringLiteral(R"(["%1"])").arg(kOther));
    QTest::newRow("holder of a grant to another")
            << kHolder << grantOther << R"(["2001"])" << moved << kOther << "";
    QTest::newRow("target of the grant")
            << kOther << grantOther << R"(["2002"])" << moved << kOther << "";
    QTest::newRow("another student") << kThird << grantOther << "" << moved << kOther << "";
    QTest::newRow("the teacher") << kTeacher << grantOther << "" << moved << kOther << "";
    QTest::newRow("holder, taken back")
            << kHolder << change(kTeacher, R"([""])") << R"(["2001"])" << cleared << ""
            << "";
    QTest::newRow("holder, empty list")
            << kHolder << change(kTeacher, "[]") << "[]" << cleared << ""
            << "";
    QTest::newRow("another student, empty list")
            << kOther << change(kTeacher, "[]") << "" << cleared << ""
            << "";
    QTest::newRow("second of two ids is not granted")
            << kThird << change(kTeacher, R"(["2002","2003"])") << "" << moved << kOther << "";
    QTest::newRow("unknown id grants nobody")
            << kThird << change(kTeacher, R"(["9999"])") << "" << cleared << ""
            << "";
    QTest::newRow("holder granted again")
            << kHolder << change(kTeacher, R"(["2001"])") << R"(["2001"])"
            << QStringList{kHolder + " false", kHolder + " true"} << kHolder << "";
    QTest::newRow("change from a student") << kThird << change(kThird, R"(["2003"])") << ""
                                           << QStringList() << kHolder << "not the teacher";
    QTest::newRow("change naming no sender")
            << kThird
            << QStringLiteral(R"({"api":"authorizeCoursware","command":)"
                              R"({"cmd":"change","studentidlist":["2003"]}})")
            << "" << QStringList() << kHolder << "not the teacher";
    QTest::newRow("command name in another case")
            << kHolder << envelope(kTeacher, R"({"cmd":"Change","studentidlist":["2002"]})") << ""
            << QStringList() << kHolder << "parse failed";
    QTest::newRow("not JSON") << kHolder << QStringLiteral("{\"api\":") << "" << QStringList()
                              << kHolder << "parse failed";
}

void tst_AuthorizeImSession::receivedChange()
{
    QFETCH(QString, selfId);
    QFETCH(QString, message);
    QFETCH(QString, ack);
    QFETCH(QStringList, changes);
    QFETCH(QString, holder);
    QFETCH(QString, warning);
    enterClassAs(selfId, selfId == kTeacher ? "teacher" : "student");
    QStringList heard;
    for (const QString &id : {kTeacher, kHolder, kOther, kThird})
        connect(UserManager::soleInstance->getUserState(id),
                &UserState::signal_userAuthorizedCoursware,
                this,
                [&](const QString &userId, bool right) {
                    heard << userId + (right ? " true" : " false");
                });
    if (warning == "parse failed")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("fromJsonStr undefine"));
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    AuthorizeImSession session(selfId);

    deliver(session, message);

    QCOMPARE(heard, changes);
    QStringList holders;
    for (const QString &id : {kTeacher, kHolder, kOther, kThird, QStringLiteral("9999")}) {
        const UserState *state = UserManager::soleInstance->findUserState(id);
        if (state && state->getAuthorizeCoursware())
            holders << id;
    }
    QCOMPARE(holders, holder.isEmpty() ? QStringList() : QStringList{holder});
    const QList<LoopbackImSession::Message> sent = m_room->channel().messages;
    QCOMPARE(sent.size(), ack.isEmpty() ? 0 : 1);
    if (ack.isEmpty())
        return;
    QCOMPARE(sent.constFirst().path, QStringLiteral("sendMessageAfterJoin"));
    QCOMPARE(sent.constFirst().target, kTeacher);
    const QJsonObject answer = objectOf(sent.constFirst().message);
    QCOMPARE(answer.value("actorId").toString(), selfId);
    QCOMPARE(answer.value("command").toObject(),
             (QJsonObject{{"cmd", "changeack"},
                          {"needAck", 0},
                          {"studentidlist", QJsonDocument::fromJson(ack.toUtf8()).array()}}));
}

void tst_AuthorizeImSession::changeWithoutOwnStateIsIgnored()
{
    // The own user is not known yet, and so has no state.
    UserManager *users = UserManager::soleInstance;
    users->addStudent(kHolder, "Holder", "", "");
    users->addStudent(kOther, "Self", "", "");
    UserState *holder = users->getUserState(kHolder);
    holder->setAuthorizeCoursware(true);
    QSignalSpy changes(holder, &UserState::signal_userAuthorizedCoursware);
    AuthorizeImSession session(kOther);

    deliver(session, change(kTeacher, R"(["2002"])"));

    QVERIFY(changes.isEmpty());
    QVERIFY(holder->getAuthorizeCoursware());
    QVERIFY(m_room->channel().messages.isEmpty());
}

void tst_AuthorizeImSession::acknowledgement_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("operation");

    QTest::newRow("with the student's id")
            << envelope(kHolder, R"({"cmd":"changeack","needAck":0,"studentidlist":["2001"]})")
            << "AuthorizeCoursware";
    QTest::newRow("with an empty list")
            << envelope(kHolder, R"({"cmd":"changeack","needAck":0,"studentidlist":[]})")
            << "UnAuthorizeCoursware";
    QTest::newRow("from a sender without a state")
            << envelope("9999", R"({"cmd":"changeack","studentidlist":["9999"]})") << "";
}

void tst_AuthorizeImSession::acknowledgement()
{
    QFETCH(QString, message);
    QFETCH(QString, operation);
    enterClassAs(kTeacher, "teacher");
    QSignalSpy updated(UserManager::soleInstance, &UserManager::signal_userStateUpdated);
    ReportRecorder reports;
    AuthorizeImSession session(kTeacher);

    deliver(session, message);

    const QList<QVariantList> sent = reports.arguments("ReportUserOptWithParas");
    if (operation.isEmpty()) {
        QVERIFY(updated.isEmpty());
        QVERIFY(sent.isEmpty());
        return;
    }
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.constFirst().constFirst().value<const UserState *>()->getId(), kHolder);
    QCOMPARE(sent.size(), 1);
    using Parameters = QMap<QString, QString>;
    QCOMPARE(sent.constFirst().mid(0, 3), (QVariantList{"common", "90", operation}));
    QCOMPARE(sent.constFirst().at(3).value<Parameters>(), (Parameters{{"studentid", kHolder}}));
    QCOMPARE(sent.constFirst().at(4).toString(), operation);
    QCOMPARE(sent.constFirst().at(5).toInt(), 0);
    // Acknowledgements change no right.
    QVERIFY(UserManager::soleInstance->getUserState(kHolder)->getAuthorizeCoursware());
    QVERIFY(m_room->channel().messages.isEmpty());
}

QTEST_MAIN(tst_AuthorizeImSession)
#include "tst_authorizeimsession.moc"
