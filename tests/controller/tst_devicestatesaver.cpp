#include "adapter/imsession/defaultstreamsession.h"
#include "classroomfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/devicestatesaver.h"
#include "controller/userdevice.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "userstatestore.h"

#include <QtTest>

#include <memory>

namespace {

const QString kStoreKey = QStringLiteral("key_device_state");

// A table the test owns, emptied with its records.
struct Table
{
    QHash<QString, UserDevice *> devices;
    ~Table() { qDeleteAll(devices); }
    UserDevice *add(const QString &userId)
    {
        auto *device = new UserDevice;
        devices.insert(userId, device);
        return device;
    }
};

} // namespace

class tst_DeviceStateSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void savedText();
    void restartOfTeacherClientRestoresRecords();
    void otherRolesNeitherSaveNorRestore_data();
    void otherRolesNeitherSaveNorRestore();
    void restoring_data();
    void restoring();

private:
    void restartStore();

    ClassRoomFixture m_room;
};

void tst_DeviceStateSaver::initTestCase()
{
    QVERIFY(UserStateStore::start());
}

void tst_DeviceStateSaver::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_DeviceStateSaver::cleanup()
{
    if (ClientContext::clientContext)
        StateLocalSaver::saveDataBindCourse(kStoreKey, QString(), false);
    m_room.tearDown();
}

// Closes the store and opens it again on the same files, as a restart of
// the program does.
void tst_DeviceStateSaver::restartStore()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
}

void tst_DeviceStateSaver::savedText()
{
    m_room.setUp(ClassRoomFixture::kTeacherId, "teacher");
    QVERIFY(m_room.loadClassStore());
    Table table;
    DeviceStateSaver::saveDataToLocalDB(table.devices);
    QCOMPARE(StateLocalSaver::getDataBindCourse(kStoreKey), QString(R"({"data":[]})"));

    UserDevice *device = table.add("s1");
    device->audioMuted = true;
    device->audioStatus = 2;
    device->videoMuted = true; // camera states are not kept
    DeviceStateSaver::saveDataToLocalDB(table.devices);
    QCOMPARE(StateLocalSaver::getDataBindCourse(kStoreKey),
             QString(R"({"data":[{"audio_status":2,"is_mute_audio":true,)"
                     R"("is_mute_forall":false,"user_id":"s1"}]})"));
}

void tst_DeviceStateSaver::restartOfTeacherClientRestoresRecords()
{
    m_room.setUp(ClassRoomFixture::kTeacherId, "teacher");
    QVERIFY(m_room.loadClassStore());
    auto devices = std::make_unique<DeviceController>();
    devices->listenToStreamSession(m_room.streamSession());
    devices->muteAudio(true, "s1", false, true, false);
    devices->muteVideo(true, "s1", false);
    devices->updateAudioMuteState("s2", false);
    m_room.receive(R"({"api":"updateStreamDeviceStatus","actorId":"s3","streamType":2,"status":3})");
    devices.reset();

    restartStore();
    QVERIFY(m_room.loadClassStore());
    devices = std::make_unique<DeviceController>();
    devices->enterClassRoom(true);

    const QHash<QString, UserDevice *> &restored = devices->userDevices();
    QCOMPARE(restored.size(), 3);
    const UserDevice *s1 = restored.value("s1");
    QCOMPARE(s1->audioStatus, 2);
    QVERIFY(s1->audioMuted);
    QVERIFY(s1->audioMutedForAll);
    QCOMPARE(s1->videoStatus, 1);
    QVERIFY(!s1->videoMuted);
    QVERIFY(s1->audioMuteUnsettled);
    QVERIFY(s1->videoMuteUnsettled);
    QCOMPARE(restored.value("s3")->audioStatus, 3);
    QVERIFY(devices->isAudioMuted("s1"));
    QVERIFY(!devices->isAudioMuted("s2"));
}

void tst_DeviceStateSaver::otherRolesNeitherSaveNorRestore_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("student") << "student";
    QTest::newRow("assistant") << "assistant";
}

void tst_DeviceStateSaver::otherRolesNeitherSaveNorRestore()
{
    QFETCH(QString, role);
    m_room.setUp("U", role);
    QVERIFY(m_room.loadClassStore());
    Table table;
    table.add("s1")->audioMuted = true;
    DeviceStateSaver::saveDataToLocalDB(table.devices);
    QVERIFY(StateLocalSaver::getDataBindCourse(kStoreKey).isEmpty());

    StateLocalSaver::saveDataBindCourse(kStoreKey, R"({"data":[{"user_id":"s9"}]})", false);
    DeviceStateSaver::recoverDataFromDB(table.devices);
    QCOMPARE(table.devices.keys(), QList<QString>({"s1"}));
}

void tst_DeviceStateSaver::restoring_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("userIds"); // sorted
    QTest::addColumn<int>("s2AudioStatus");   // -1: no such record
    QTest::newRow("nothing-stored-keeps-table") << "" << QStringList{"old"} << -1;
    QTest::newRow("stored-replaces-table")
            << R"({"data":[{"user_id":"s2","audio_status":5,"is_mute_audio":false}]})"
            << QStringList{"s2"} << 5;
    QTest::newRow("later-element-wins")
            << R"({"data":[{"user_id":"s2","audio_status":2},{"user_id":"s2","audio_status":4}]})"
            << QStringList{"s2"} << 4;
    QTest::newRow("missing-keys") << R"({"data":[{}]})" << QStringList{""} << -1;
    QTest::newRow("not-json-empties") << "{broken" << QStringList{} << -1;
}

void tst_DeviceStateSaver::restoring()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, userIds);
    QFETCH(int, s2AudioStatus);
    m_room.setUp(ClassRoomFixture::kTeacherId, "teacher");
    QVERIFY(m_room.loadClassStore());
    StateLocalSaver::saveDataBindCourse(kStoreKey, stored, false);
    Table table;
    table.add("old")->audioMuted = true;

    DeviceStateSaver::recoverDataFromDB(table.devices);

    QStringList ids = table.devices.keys();
    ids.sort();
    QCOMPARE(ids, userIds);
    const UserDevice *s2 = table.devices.value("s2");
    QCOMPARE(s2 ? s2->audioStatus : -1, s2AudioStatus);
    if (const UserDevice *empty = table.devices.value("")) {
        QCOMPARE(empty->audioStatus, 0);
        QVERIFY(!empty->audioMuted);
        QVERIFY(!empty->audioMutedForAll);
    }
}

QTEST_MAIN(tst_DeviceStateSaver)
#include "tst_devicestatesaver.moc"
