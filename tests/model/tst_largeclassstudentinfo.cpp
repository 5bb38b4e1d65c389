#include "model/largeclassstudentinfo.h"

#include <QtTest>

namespace {

MemberNode
member(const QString &uid, bool muted = false, bool talking = false, bool canTalk = false)
{
    MemberNode node;
    node.uid = uid;
    node.uname = uid;
    node.muted = muted;
    node.talking = talking;
    node.canTalk = canTalk;
    return node;
}

QString entry(const QString &uid,
              const QString &uname,
              const QString &avatar,
              const QString &muted,
              int talking)
{
    return QStringLiteral("{'uid':'%1', 'uname':'%2', 'avatar':'%3', 'muted':'%4','device':0, "
                          "'talkNum': 0, "
                          "'handup': 0, 'canTalk': 0, 'talking': %5}")
            .arg(uid, uname, avatar, muted, QString::number(talking));
}

} // namespace

Q_DECLARE_METATYPE(QList<MemberNode>)

class tst_LargeClassStudentInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memberList_data();
    void memberList();
    void updatesNeverCreateMembers();
    void returningMemberKeepsItsPlace();
};

void tst_LargeClassStudentInfo::memberList_data()
{
    QTest::addColumn<QList<MemberNode>>("members");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QList<MemberNode>() << "{'data':[]}";
    QTest::newRow("speakers-first")
            << QList<MemberNode>{member("M1", true), member("M2", false, true), member("M3")}
            << "{'data':[" + entry("M2", "TTI=", "", "false", 1) + ','
                       + entry("M1", "TTE=", "", "true", 0) + ','
                       + entry("M3", "TTM=", "", "false", 0) + "]}";
    QTest::newRow("last-speaker-first")
            << QList<MemberNode>{member("M1", false, true), member("M2", false, true)}
            << "{'data':[" + entry("M2", "TTI=", "", "false", 1) + ','
                       + entry("M1", "TTE=", "", "false", 1) + "]}";
    MemberNode offline = member("M2", true);
    offline.online = false;
    QTest::newRow("offline-left-out") << QList<MemberNode>{member("M1", true), offline}
                                      << "{'data':[" + entry("M1", "TTE=", "", "true", 0) + "]}";
    MemberNode hostile = member("M1%2", true);
    hostile.uname = "'";
    hostile.avatar = "x','uid':'evil\n<script>";
    QTest::newRow("text-stays-inside-its-quotes")
            << QList<MemberNode>{hostile}
            << "{'data':[" + entry("M1%2", "Jw==", R"(x\',\'uid\':\'evil\n\x3Cscript>)", "true", 0)
                       + "]}";
}

void tst_LargeClassStudentInfo::memberList()
{
    QFETCH(QList<MemberNode>, members);
    LargeClassStudentInfo info;
    for (const MemberNode &node : members)
        info.addOnstudent(node);
    QTEST(info.formatMemberData(), "text");
}

void tst_LargeClassStudentInfo::updatesNeverCreateMembers()
{
    LargeClassStudentInfo info;
    info.updateHandup("ghost", true);
    info.updateTalkNum("ghost", 3);
    QVERIFY(!info.isStudentExist("ghost"));
    QVERIFY(!info.getHandup("ghost"));

    info.addOnstudent(member("M1"));
    MemberNode offline = member("M2");
    offline.online = false;
    info.addOnstudent(offline);
    QCOMPARE(info.getOnlineMemberCount(), 1);
    MemberNode read;
    QVERIFY(info.getStudentInfoById("M2", read));
    QCOMPARE(read.online, false);
    QVERIFY(!info.getStudentInfoById("ghost", read));

    info.updateHandup(QString(), true);
    info.updateTalkable(QString(), true);
    QVERIFY(info.getHandup("M1") && info.getHandup("M2"));
    QVERIFY(info.canTalk("M1") && info.canTalk("M2"));
    info.muteAll(true);
    info.setOnlineStudentCount(40);
    info.clearData();
    QVERIFY(!info.isStudentExist("M1"));
    QCOMPARE(info.getOnlineStudentCount(), 40);
}

void tst_LargeClassStudentInfo::returningMemberKeepsItsPlace()
{
    LargeClassStudentInfo info;
    for (const char *uid : {"M1", "M2", "M3"})
        info.addOnstudent(member(uid, true));
    MemberNode back = member("M1", true);
    back.talkNum = 7;
    info.addOnstudent(back);
    const QString text = info.formatMemberData();
    QCOMPARE(text.count("'uid':'M1'"), 1);
    QVERIFY(text.indexOf("'uid':'M1'") < text.indexOf("'uid':'M2'"));
    QVERIFY(text.contains("'talkNum': 7"));
}

QTEST_GUILESS_MAIN(tst_LargeClassStudentInfo)
#include "tst_largeclassstudentinfo.moc"
