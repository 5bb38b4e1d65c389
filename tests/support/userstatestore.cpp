#include "userstatestore.h"

#include "testenvironment.h"

#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "notificationcenter.h"

#include <QtTest>

namespace {
const int kStoreTimeoutMs = 30000;
}

bool UserStateStore::start()
{
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    if (!getSerializationCenter()->initialize())
        return false;
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    return true;
}

void UserStateStore::stop()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
}

bool UserStateStore::signIn(const QString &userId)
{
    emit NotificationCenter::instance()->signal_userLogin(userId);
    return QTest::qWaitFor([] { return StateLocalSaver::isUserDataInit(); }, kStoreTimeoutMs);
}

bool UserStateStore::signOut()
{
    emit NotificationCenter::instance()->signal_userLogOut();
    return QTest::qWaitFor([] { return !StateLocalSaver::isUserDataInit(); }, kStoreTimeoutMs);
}
