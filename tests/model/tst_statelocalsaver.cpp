#include "clientcontext.h"
#include "guispy.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "sqliteshell.h"
#include "testenvironment.h"

#include <QtTest>

#include <memory>

class tst_StateLocalSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void builtInValuesAndDefaults_data();
    void builtInValuesAndDefaults();
    void builtInKeysNeverExpire();
    void userValuesWaitForTheUsersData();
    void userValuesNeedAUser();
    void classValuesNeedAClass();
    void classKey_data();
    void classKey();
    void classLoadingWithoutClassStops();
    void memoryValues();
    void resetForgetsTheClass();
    void uninitStopsListening();

private:
    void logIn(const QString &userId);
    void logOut();
    void enterClass(const QString &json);

    ClientContext m_context;
    std::unique_ptr<User> m_user;
};

void tst_StateLocalSaver::initTestCase()
{
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    ClientContext::clientContext = &m_context;
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
}

void tst_StateLocalSaver::cleanupTestCase()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    ClientContext::clientContext = nullptr;
}

void tst_StateLocalSaver::init()
{
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
    logIn("u1");
}

void tst_StateLocalSaver::logOut()
{
    emit NotificationCenter::instance()->signal_userLogOut();
    QTRY_VERIFY_WITH_TIMEOUT(!StateLocalSaver::isUserDataInit(), 30000);
}

void tst_StateLocalSaver::logIn(const QString &userId)
{
    logOut();
    m_user = std::make_unique<User>(QString(R"({"id":"%1","type":"teacher"})").arg(userId));
    m_context.currentUser = m_user.get();
    emit NotificationCenter::instance()->signal_userLogin(userId);
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), 30000);
}

void tst_StateLocalSaver::enterClass(const QString &json)
{
    delete m_context.currentClass;
    m_context.currentClass = new ClassEntry(json);
    GuiSpy loaded(StateLocalSaver::instance(), &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QVERIFY(loaded.waitForNext());
}

void tst_StateLocalSaver::builtInValuesAndDefaults_data()
{
    QTest::addColumn<QString>("stored"); // the text kept under both volume keys; null: none
    QTest::addColumn<int>("volume");
    QTest::newRow("nothing") << QString() << 70;
    QTest::newRow("zero") << "0" << 70;
    QTest::newRow("negative") << "-5" << 70;
    QTest::newRow("not-a-number") << "abc" << 70;
    QTest::newRow("set") << "35" << 35;
}

void tst_StateLocalSaver::builtInValuesAndDefaults()
{
    QFETCH(QString, stored);
    QFETCH(int, volume);
    logIn(QString("user-") + QTest::currentDataTag());
    if (!stored.isNull()) {
        StateLocalSaver::saveDataBindUser("mp3_volume", stored, true);
        StateLocalSaver::saveDataBindUser("mp4_volume", stored, true);
    }
    QCOMPARE(StateLocalSaver::getMp3Volume(), volume);
    QCOMPARE(StateLocalSaver::getMp4Volume(), volume);
    QCOMPARE(StateLocalSaver::getGuideVisible(), QString("1"));
    QCOMPARE(StateLocalSaver::getScreenshotTipsVisible(), QString("0"));
}

void tst_StateLocalSaver::builtInKeysNeverExpire()
{
    logIn("keeper");
    StateLocalSaver::saveMp3Volume(40);
    StateLocalSaver::saveMp4Volume(0);
    StateLocalSaver::saveGuideVisible("0");
    StateLocalSaver::saveScreenshotTipsVisible("1");
    QCOMPARE(StateLocalSaver::getMp3Volume(), 40);
    QCOMPARE(StateLocalSaver::getMp4Volume(), 70);
    QCOMPARE(StateLocalSaver::getGuideVisible(), QString("0"));
    QCOMPARE(StateLocalSaver::getScreenshotTipsVisible(), QString("1"));

    logIn("keeper"); // the load queues behind the writes
    QCOMPARE(StateLocalSaver::getMp3Volume(), 40);
    const QString commonDb = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                             + "/data/commonserializetion.data";
    QCOMPARE(
            SqliteShell::run(
                    commonDb,
                    "SELECT group_concat(c_k || '=' || c_v || ':' || c_expire) FROM (SELECT * FROM "
                    "t_common_ex WHERE c_user='keeper' ORDER BY c_k);"),
            QString("mp3_volume=40:1,mp4_volume=0:1,newer_guide=0:1,screenshot_tip=1:1"));
}

void tst_StateLocalSaver::userValuesWaitForTheUsersData()
{
    StateLocalSaver::saveDataBindUser("k", "first user", true);
    QCOMPARE(StateLocalSaver::getDataBindUser("k"), QString("first user"));

    LogCapture log;
    logOut();
    StateLocalSaver::saveDataBindUser("k", "dropped", true);
    QVERIFY(log.contains("error:saveDataBindUser but userdata not init yet:k"));
    QVERIFY(!log.contains("user is null"));
    QVERIFY(StateLocalSaver::getDataBindUser("k").isEmpty());
    QVERIFY(log.contains("error:getDataBindUser but userdata not init yet:k"));

    // Another user logs in: nothing of the first one shows, before or after the load.
    m_user = std::make_unique<User>(R"({"id":"u2","type":"student"})");
    m_context.currentUser = m_user.get();
    emit NotificationCenter::instance()->signal_userLogin("u2");
    QVERIFY(StateLocalSaver::getDataBindUser("k").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), 30000);
    QVERIFY(StateLocalSaver::getDataBindUser("k").isEmpty());

    logIn("u1");
    QCOMPARE(StateLocalSaver::getDataBindUser("k"), QString("first user"));
}

void tst_StateLocalSaver::userValuesNeedAUser()
{
    LogCapture log;
    m_user.reset(); // the registry dropped the user: the context's pointer is empty
    StateLocalSaver::saveDataBindUser("k", "v", true);
    QVERIFY(log.contains("error:saveDataBindUser but user is null:k"));
    QVERIFY(StateLocalSaver::getDataBindUser("k").isEmpty());
    QVERIFY(log.contains("error:getDataBindUser but user is null:k"));
}

void tst_StateLocalSaver::classValuesNeedAClass()
{
    LogCapture log;
    StateLocalSaver::saveDataBindCourse("k", "v", true);
    QVERIFY(log.contains("error:saveDataBindCourse but classentry is null"));
    QVERIFY(StateLocalSaver::getDataBindCourse("k").isEmpty());
    QVERIFY(log.contains("error:getDataBindCourse but classentry is null:k"));
    // No loaded-data flag for the class: a class is enough.
    logOut();
    enterClass(R"({"id":"9","institutionId":0})");
    StateLocalSaver::saveDataBindCourse("k", "v", false);
    QCOMPARE(StateLocalSaver::getDataBindCourse("k"), QString("v"));
}

void tst_StateLocalSaver::classKey_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("key");
    QTest::newRow("light-weight") << R"({"id":"123","institutionId":45,"lessonType":1})"
                                  << "123_45";
    QTest::newRow("experience-lesson") << R"({"id":"123","institutionId":45,"lessonType":2})"
                                       << "123";
    QTest::newRow("no-institution") << R"({"id":"123","institutionId":0,"lessonType":1})"
                                    << "123";
}

void tst_StateLocalSaver::classKey()
{
    QFETCH(QString, json);
    QFETCH(QString, key);
    enterClass(json);
    StateLocalSaver::saveDataBindCourse("muteAll", key, true);
    QCOMPARE(getSerializationCenter()->getCommonDataForClass(key, "muteAll"), key);
    QCOMPARE(StateLocalSaver::getDataBindCourse("muteAll"), key);
}

void tst_StateLocalSaver::classLoadingWithoutClassStops()
{
    LogCapture log;
    GuiSpy loaded(StateLocalSaver::instance(), &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QVERIFY(log.contains("initClassSaveData:initClassSaveData:curclass is null"));
    QCoreApplication::processEvents();
    QCOMPARE(loaded.count(), 0);
}

void tst_StateLocalSaver::memoryValues()
{
    StateLocalSaver *saver = StateLocalSaver::instance();
    saver->saveDataInMemory("both", "class value", true);
    saver->saveDataInMemory("both", "run value", false);
    saver->saveDataInMemory("class only", "c", true);
    saver->saveDataInMemory("", "ignored", false);
    QCOMPARE(saver->getDataInMemory("both"), QString("class value"));
    QVERIFY(saver->getDataInMemory("").isEmpty());
    saver->clearDataInMemory("both");
    QCOMPARE(saver->getDataInMemory("both"), QString("run value"));

    enterClass(R"({"id":"5"})");
    QVERIFY(saver->getDataInMemory("class only").isEmpty());
    QCOMPARE(saver->getDataInMemory("both"), QString("run value"));
    saver->clearDataInMemory("both");
    QVERIFY(saver->getDataInMemory("both").isEmpty());
}

void tst_StateLocalSaver::resetForgetsTheClass()
{
    enterClass(R"({"id":"6"})");
    StateLocalSaver::saveDataBindCourse("k", "v", true);
    StateLocalSaver::instance()->saveDataInMemory("m", "v", true);
    getSerializationCenter()->setClassId("0", "6");
    StateLocalSaver::instance()->resetClassSaveData();
    QVERIFY(StateLocalSaver::getDataBindCourse("k").isEmpty());
    QVERIFY(StateLocalSaver::instance()->getDataInMemory("m").isEmpty());
    QVERIFY(getSerializationCenter()->getClassId().isEmpty());
}

void tst_StateLocalSaver::uninitStopsListening()
{
    StateLocalSaver *saver = StateLocalSaver::instance();
    saver->uninit();
    emit NotificationCenter::instance()->signal_userLogOut();
    QCoreApplication::processEvents();
    QVERIFY(StateLocalSaver::isUserDataInit());

    // init starts over: the flag waits for the current user's data again.
    saver->init();
    QVERIFY(!StateLocalSaver::isUserDataInit());
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), 30000);
    QCOMPARE(StateLocalSaver::getMp3Volume(), 70);
}

QTEST_GUILESS_MAIN(tst_StateLocalSaver)

#include "tst_statelocalsaver.moc"
