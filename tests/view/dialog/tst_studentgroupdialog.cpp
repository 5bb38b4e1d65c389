#include "classserverrun.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/small_class_group_manager.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "notificationcenter.h"
#include "view/classboard/teacherclassboard.h"
#include "view/classreward/classreward.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/dialog/student_group_dialog.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const QString kPagePath = QStringLiteral("/group/list");
const QString kAward = QStringLiteral("/quon/lesson/3001/new/award");
// The page keeps every push of the dialog, in order, as [function, data].
const char kPage[] = R"HTML(<!DOCTYPE html><html><body><script>
window.pushes = [];
function keep(name) { return function (data) { window.pushes.push([name, data]); }; }
window.groupList = { setStudentList: keep('list'), updateStudentInfo: keep('students'),
                     updateGroupInfo: keep('group') };
</script></body></html>)HTML";
const char kGroups[] = R"({"groups":[
    {"group_id":"2","group_name":"Owls","total_num":"4","group_users":[{"user_id":"102"}]},
    {"group_id":"10","group_name":"Foxes","total_num":"7","group_users":[{"user_id":"101"},{"user_id":"103"}]}]})";

} // namespace

/*
 * The grouping window of a teacher's small class room in the real browser,
 * its page on the loopback as the start page service's, the rewards on a
 * business server there too.
 */
class tst_StudentGroupDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fullListOnRequest_data();
    void fullListOnRequest();
    void updatesFollowTheRoom();
    void microphones();
    void groupRewardCooldown();
    void authorisationLimits();
    void refusedCalls_data();
    void refusedCalls();
    void refreshClosesAndSilences();
    void savedGroupingOnTheClassServer();

private:
    StudentGroupDialog *openDialog(const QString &url = QString());
    CefWebAdapter *adapter() const { return qobject_cast<CefWebAdapter *>(m_dialog->webAdapter()); }
    // Makes the page calls; an answering call after them returns once they
    // have run.
    void callPage(const QString &calls)
    {
        evalInPage(adapter(), calls + ", webAdapter.getClientType(), 1");
    }
    QJsonArray pushes() const
    {
        return QJsonDocument::fromJson(
                       evalInPage(adapter(), "JSON.stringify(window.pushes)").toString().toUtf8())
                .array();
    }
    int pushCount() const { return evalInPage(adapter(), "window.pushes.length").toInt(); }
    // The data of the last push of that function.
    QJsonObject lastPush(const QString &function) const;
    // The objects of the last update of that kind, "students" or "group".
    QJsonArray lastUpdate(const QString &kind) const
    {
        return lastPush(kind).value("data").toObject().value(kind).toArray();
    }
    QList<HttpServer::Request> awards() { return m_loopback.server().requests(kAward); }
    UserState *state(const char *id) { return UserManager::soleInstance->getUserState(id); }
    DeviceController *devices() const
    {
        return ClientContext::clientContext->classController->getDeviceController();
    }

    LoopbackContext m_loopback;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<StudentGroupDialog> m_dialog;
    HttpServer m_otherSite;
};

void tst_StudentGroupDialog::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    qRegisterMetaType<QList<QString>>();
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    QVERIFY(m_otherSite.listen());
    m_loopback.server().route(kPagePath, 200, kPage, "text/html");
    m_otherSite.route(kPagePath, 200, kPage, "text/html");
    m_loopback.server().route(kAward, 200, R"({"status":0,"data":{"data":[]}})");
    ClientContext *context = m_loopback.reset();
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher","token":"tok"})"));
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"3001","roomid":"3001"})"));
    context->currentClass->setParent(context);
    context->currentClass->status = 2;
    context->appMode = AppModeSmallClass;
    context->classController = new TeacherClassController(context);
    context->runTimeState->setMsgChannelConnect(true);
    context->classReward = QSharedPointer<ClassReward>::create(AppModeSmallClass);
    context->setParameter(QStringLiteral("startPageUrl"), m_loopback.server().url().toString());

    MainViewsCenter::initialize();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 768);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_mainWindow->setupClassRoomPage();
    QVERIFY(qobject_cast<TeacherClassBoard *>(MainViewsCenter::viewsCenter->getClassBoard()));
}

void tst_StudentGroupDialog::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    MainViewsCenter::uninitialize();
    ImSession::imSession = nullptr;
}

void tst_StudentGroupDialog::init()
{
    // The registry's order is the order the page lists the students in.
    UserManager::soleInstance->setStudents(
            {{{"id", "103"}, {"name", R"(Ann "</script>)"}, {"order_id", 1}},
             {{"id", "101"}, {"name", "Bob"}, {"order_id", 2}},
             {{"id", "102"}, {"name", "Cy"}, {"order_id", 3}}},
            UserManager::OrderAsGiven);
    for (const char *id : {"101", "102", "103"}) {
        state(id)->setOnline(true);
        state(id)->setJoined(true);
        state(id)->setAuthorizeCoursware(false);
    }
    SmallClassGroupManager::instance()->parseGroupJsonFromH5(QLatin1String(kGroups));
    m_loopback.server().clearRequests();
}

void tst_StudentGroupDialog::cleanup()
{
    DialogBase::setModalHook({});
    if (m_dialog) {
        m_dialog->closeAndDeletethis();
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->webView()->is_closing(), kBrowserWaitMs);
        delete m_dialog.data();
    }
    ToastTipManager::instance()->closeAllToasts();
    SmallClassGroupManager::instance()->reset();
}

StudentGroupDialog *tst_StudentGroupDialog::openDialog(const QString &url)
{
    m_dialog = new StudentGroupDialog(nullptr, false);
    m_dialog->setFixedSize(890, 590);
    QSignalSpy loaded(m_dialog->webView(), &CefWebView::loadFinished);
    m_dialog->run(url.isEmpty() ? m_loopback.server().url(kPagePath).toString() : url,
                  QStringLiteral("groupUrl"));
    if (!loaded.wait(kBrowserWaitMs))
        qWarning("openDialog: the page did not load");
    return m_dialog;
}

QJsonObject tst_StudentGroupDialog::lastPush(const QString &function) const
{
    const QJsonArray all = pushes();
    for (int i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).toArray().at(0).toString() == function)
            return all.at(i).toArray().at(1).toObject();
    }
    return {};
}

void tst_StudentGroupDialog::fullListOnRequest_data()
{
    QTest::addColumn<int>("institution");
    QTest::addColumn<int>("lessonId");

    QTest::newRow("plain class id") << 0 << 3001;
    QTest::newRow("institution suffix") << 7 << 0;
}

void tst_StudentGroupDialog::fullListOnRequest()
{
    QFETCH(int, institution);
    QFETCH(int, lessonId);
    ClientContext::clientContext->currentClass->institutionId = institution;
    openDialog();
    QCOMPARE(m_dialog->objectName(), QStringLiteral("StudentGroupDialog"));
    QVERIFY(!m_dialog->mask().isEmpty());
    // Nothing comes before the page asks.
    QCOMPARE(pushCount(), 0);

    callPage("groupWebAdapter.getStudentList('ignored')");
    QTRY_COMPARE_WITH_TIMEOUT(pushCount(), 1, kBrowserWaitMs);
    ClientContext::clientContext->currentClass->institutionId = 0;

    const QJsonObject list = lastPush("list");
    QCOMPARE(list.value("lesson_id").toInt(), lessonId);
    QVERIFY(QRegularExpression(R"(^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d$)")
                    .match(list.value("time").toString())
                    .hasMatch());
    QCOMPARE(list.value("token_small_class").toInt(), 0);
    const QJsonArray students = list.value("data").toObject().value("students").toArray();
    QCOMPARE(students.size(), 3);
    const QJsonObject ann = students.at(0).toObject();
    // The name reaches the page as written, quotes and markup included.
    QCOMPARE(ann.value("name").toString(), QStringLiteral(R"(Ann "</script>)"));
    QCOMPARE(ann.value("user_id").toInt(), 103);
    QCOMPARE(ann.value("group_id").toInt(), 10);
    QCOMPARE(ann.value("order").toInt(), 1);
    QCOMPARE(ann.value("mic").toInt(), 1);
    QCOMPARE(ann.value("online").toInt(), 1);
    QCOMPARE(students.at(1).toObject().value("user_id").toInt(), 101);
    QCOMPARE(students.at(2).toObject().value("group_id").toInt(), 2);
    // Groups by id text: "10" before "2".
    const QJsonArray groups = list.value("data").toObject().value("group").toArray();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).toObject().value("group_name").toString(), QStringLiteral("Foxes"));
    QCOMPARE(groups.at(0).toObject().value("online").toInt(), 2);
    QCOMPARE(groups.at(0).toObject().value("total_num").toInt(), 7);
    QCOMPARE(groups.at(1).toObject().value("group_id").toInt(), 2);
}

void tst_StudentGroupDialog::updatesFollowTheRoom()
{
    openDialog();
    // A state of the teacher names no student: the update is empty.
    Q_EMIT UserManager::soleInstance->signal_userStateUpdated(state("me"));
    QTRY_COMPARE_WITH_TIMEOUT(pushCount(), 1, kBrowserWaitMs);
    QCOMPARE(lastUpdate("students").size(), 0);

    // A student who left: the student, then the group.
    state("101")->setOnline(false);
    Q_EMIT m_session->signal_userLeft(QStringLiteral(R"({"actorId":"101"})"));
    QTRY_COMPARE_WITH_TIMEOUT(pushCount(), 3, kBrowserWaitMs);
    // In this order.
    QCOMPARE(pushes().at(1).toArray().at(0).toString(), QStringLiteral("students"));
    QCOMPARE(pushes().at(2).toArray().at(0).toString(), QStringLiteral("group"));
    QCOMPARE(lastUpdate("students").at(0)["online"].toInt(), 0);
    QCOMPARE(lastUpdate("group").at(0)["online"].toInt(), 1);

    // The page's own refreshes; the hub's list of ids.
    callPage("groupWebAdapter.updateGroupInfo(), groupWebAdapter.updateStudentsinfo()");
    QTRY_COMPARE_WITH_TIMEOUT(pushCount(), 5, kBrowserWaitMs);
    QCOMPARE(lastUpdate("group").size(), 2);
    QCOMPARE(lastUpdate("students").size(), 3);
    Q_EMIT NotificationCenter::instance()->signal_updateStudentsInfo({"102", "nobody"});
    QTRY_COMPARE_WITH_TIMEOUT(pushCount(), 6, kBrowserWaitMs);
    QCOMPARE(lastUpdate("students").size(), 1);
}

void tst_StudentGroupDialog::microphones()
{
    LogCapture log;
    openDialog();
    // One argument, or a teacher's id: nothing toggles.
    callPage("groupWebAdapter.changeMic('101'), groupWebAdapter.changeMic('me', false)");
    // Every member of group 10 is muted already.
    devices()->updateAudioMuteState(QStringLiteral("101"), true);
    devices()->updateAudioMuteState(QStringLiteral("103"), true);
    callPage("groupWebAdapter.changeMicForGroup('10', false)");
    QTRY_COMPARE_WITH_TIMEOUT(pushCount(), 1, kBrowserWaitMs);

    QVERIFY(!log.contains(QStringLiteral("from webpage,userId=")));
    QVERIFY(SmallClassGroupManager::instance()->getGroupByGroupId("10")->micMuted);
    QCOMPARE(lastUpdate("group").at(0)["mic"].toInt(), 0);
    QVERIFY(shownToastTexts().contains(QStringLiteral("Foxes group microphone is off")));

    // A student whose microphone is on: on changes nothing, off switches it.
    callPage("groupWebAdapter.changeMic('102', true), groupWebAdapter.changeMic('102', false)");
    QTRY_VERIFY_WITH_TIMEOUT(
            log.contains(QStringLiteral("toggle close mic from webpage,userId=102")),
            kBrowserWaitMs);
    QVERIFY(!log.contains(QStringLiteral("toggle open mic")));
}

void tst_StudentGroupDialog::groupRewardCooldown()
{
    openDialog();
    state("101")->setOnline(false);
    callPage("groupWebAdapter.rewardToGroup('10', 2)");
    QTRY_COMPARE_WITH_TIMEOUT(awards().size(), 1, kBrowserWaitMs);
    // Only the online members.
    QCOMPARE(awards().first().formField("target_id"), QByteArray("103"));
    QVERIFY(m_dialog->isRewardCoolingDown());

    callPage("groupWebAdapter.rewardToGroup('2', 2)");
    QTRY_VERIFY_WITH_TIMEOUT(shownToastTexts().contains(UISettings::soleInstance()->getString(
                                     "classreward_too_frequency")),
                             kBrowserWaitMs);

    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isRewardCoolingDown(), kBrowserWaitMs);
    callPage("groupWebAdapter.rewardToGroup('2', 3)");
    QTRY_COMPARE_WITH_TIMEOUT(awards().size(), 2, kBrowserWaitMs);
    QCOMPARE(awards().last().formField("target_id"), QByteArray("102"));
    QCOMPARE(awards().last().formField("award_num"), QByteArray("3"));
}

void tst_StudentGroupDialog::authorisationLimits()
{
    QStringList tips;
    DialogBase::setModalHook([&tips](QDialog *dialog) {
        if (auto *confirm = qobject_cast<ConfirmDialog *>(dialog))
            tips << confirm->text();
        dialog->reject();
    });
    ClientContext::clientContext->setParameter(QStringLiteral("maxAuthNumber"),
                                               QStringLiteral("0"));
    // A joined student the registry knows with a client that takes the right.
    UserManager::soleInstance
            ->addUser(QStringLiteral(R"({"id":"101","name":"Bob","type":"student"})"))
            ->setClientVersion(9);
    state("102")->setAuthorizeCoursware(true);
    openDialog();

    callPage("groupWebAdapter.authorize('101', true),"
             "groupWebAdapter.authorizeCoursware('101', true)");

    QTRY_COMPARE_WITH_TIMEOUT(tips.size(), 1, kBrowserWaitMs);
    QCOMPARE(tips.first(), UISettings::soleInstance()->getString("authMaxNumberTipSingle").arg(0));
    QVERIFY(!state("101")->isAuthorized());
    QTRY_VERIFY_WITH_TIMEOUT(
            shownToastTexts().contains(
                    UISettings::soleInstance()->getString("authorizeCourswareMaxNum").arg(1)),
            kBrowserWaitMs);
    QVERIFY(!state("101")->getAuthorizeCoursware());
    ClientContext::clientContext->setParameter(QStringLiteral("maxAuthNumber"), QString());
}

void tst_StudentGroupDialog::refusedCalls_data()
{
    QTest::addColumn<bool>("otherSite");
    QTest::addColumn<bool>("teacherController");

    QTest::newRow("page of another site") << true << true;
    QTest::newRow("not the teacher's class") << false << false;
}

void tst_StudentGroupDialog::refusedCalls()
{
    QFETCH(bool, otherSite);
    QFETCH(bool, teacherController);
    ClientContext *context = ClientContext::clientContext;
    ClassController *teachers = context->classController;
    std::unique_ptr<ClassController> other;
    if (!teacherController) {
        other = std::make_unique<StudentClassController>();
        context->classController = other.get();
    }
    openDialog(otherSite ? m_otherSite.url(kPagePath).toString() : QString());
    LogCapture log;

    callPage("groupWebAdapter.saveGroup('{\"groups\":[{\"group_id\":\"5\",\"group_users\":"
             "[{\"user_id\":\"101\"}]}]}'), groupWebAdapter.getStudentList(),"
             "groupWebAdapter.rewardToStudent('101', 1)");
    context->classController = teachers;

    QCOMPARE(log.count(QStringLiteral("grouping page function refused:")), 3);
    QCOMPARE(SmallClassGroupManager::instance()->getGroupIds(), (QStringList{"10", "2"}));
    QCOMPARE(pushCount(), 0);
    QVERIFY(awards().isEmpty());
    QVERIFY(!m_dialog->isRewardCoolingDown());
}

void tst_StudentGroupDialog::refreshClosesAndSilences()
{
    LogCapture log;
    openDialog();
    QVERIFY(m_dialog->isVisible());

    Q_EMIT NotificationCenter::instance()->signal_refreshClassroom();

    QVERIFY(!m_dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->webView()->is_closing(), kBrowserWaitMs);
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "getStudentList"));
    QVERIFY(!log.contains(QStringLiteral("students json :")));
    delete m_dialog.data();
    QVERIFY(log.contains(QStringLiteral("life-cycle:StudentGroupDialog::~StudentGroupDialog")));
}

void tst_StudentGroupDialog::savedGroupingOnTheClassServer()
{
    ClassServerRun server;
    QJsonObject seed = ClassServerRun::demonstrationSeed();
    QJsonArray seedUsers = seed.value("users").toArray();
    seedUsers.append(ClassServerRun::seedUser("2002", "ann", "student"));
    seed.insert("users", seedUsers);
    seed.insert(
            "classes",
            QJsonArray{QJsonObject{
                    {"id", "3001"},
                    {"title", "Groups"},
                    {"teacher", ClassServerRun::kDemoTeacher},
                    {"students", QJsonArray{"2001", "2002"}},
                    {"groups",
                     QJsonArray{QJsonObject{
                             {"id", "1"}, {"name", "Reds"}, {"students", QJsonArray{"2001"}}}}}}});
    QVERIFY(server.start(seed));
    const QString token = server.logIn("teacher", "pw-t");
    QVERIFY(!token.isEmpty());
    ClientContext *context = ClientContext::clientContext;
    context->setParameter(QStringLiteral("startPageUrl"), server.baseUrl());
    UserManager::soleInstance->setStudents({{{"id", "2001"}, {"name", "Tom"}, {"order_id", 1}},
                                            {{"id", "2002"}, {"name", "Ann"}, {"order_id", 2}}},
                                           UserManager::OrderAsGiven);
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    // The class's groups as the client fetches them.
    const auto groupList = [&server, &token] {
        return server.get("/lesson/smallgroup/list/3001", token).body;
    };
    groups->parseGroupJsonFromApi(QString::fromUtf8(QJsonDocument(groupList()).toJson()));
    QCOMPARE(groups->getGroupIds(), QStringList{"1"});
    const int sentBefore = m_session->groupInfoSent.size();

    // The page asks for the list as it loads; Ann goes into a new group.
    openDialog(server.baseUrl() + "/group/list?lessonId=3001&token=" + token);
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(adapter(), "document.querySelectorAll('select').length").toInt(),
            2,
            kBrowserWaitMs);
    evalInPage(adapter(),
               "var ann = document.querySelector('select[aria-label=\"Group of Ann\"]');"
               "ann.value = 'new'; ann.dispatchEvent(new Event('change'));"
               "document.getElementById('save').click(), 1");

    // Kept by the server, taken by the class's group registry and sent to the room.
    QTRY_COMPARE_WITH_TIMEOUT(groups->getGroupIds(), (QStringList{"1", "2"}), kBrowserWaitMs);
    QCOMPARE(groups->getGroupByGroupId("2")->memberIds, QStringList{"2002"});
    QCOMPARE(groups->getGroupByGroupId("2")->groupName, QStringLiteral("Group 2"));
    QCOMPARE(m_session->groupInfoSent.size(), sentBefore + 1);
    const QJsonArray kept = groupList().value("data").toArray();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(1).toObject().value("group_users").toArray(), QJsonArray{"2002"});

    // Only the teacher saves a grouping, and only of the class's students.
    const QString grouping = QStringLiteral(
            R"({"groups":[{"group_id":"9","group_name":"X","group_users":[{"user_id":"%1"}]}]})");
    QCOMPARE(server.post("/page/groups",
                         {{"lessonId", "3001"}, {"grouping", grouping.arg("2001")}},
                         server.logIn("student", "pw-s"))
                     .httpStatus,
             403);
    QCOMPARE(server.post("/page/groups",
                         {{"lessonId", "3001"}, {"grouping", grouping.arg("1001")}},
                         token)
                     .httpStatus,
             400);
    QCOMPARE(groupList().value("data").toArray(), kept);
    context->setParameter(QStringLiteral("startPageUrl"), m_loopback.server().url().toString());
}

QTEST_MAIN(tst_StudentGroupDialog)
#include "tst_studentgroupdialog.moc"
