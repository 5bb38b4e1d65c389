#include "statelocalsaver.h"

#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/recordreports.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "notificationcenter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSaver, "classdesk.store")

namespace {

const char kMp3Volume[] = "mp3_volume";
const char kMp4Volume[] = "mp4_volume";
const char kNewerGuide[] = "newer_guide";
const char kScreenshotTip[] = "screenshot_tip";
const int kDefaultVolume = 70;

void logDebug(const QString &line)
{
    qCDebug(lcSaver, "%s", qUtf8Printable(line));
}

// A value asked for without its user or class goes to the report log.
void reportStateLocalSaverError(const QString &text)
{
    if (RecordReports *reports = RecordReports::current())
        reports->clientLog(QStringLiteral("error"), text);
}

} // namespace

bool StateLocalSaver::mUserDataInit = false;

// --- values of the user and of the class --------------------------------------------

void StateLocalSaver::saveDataBindUser(const QString &key, const QString &value, bool neverExpire)
{
    if (!mUserDataInit) {
        logDebug(QStringLiteral("error:saveDataBindUser but userdata not init yet:") + key);
        return;
    }
    const User *user = appcontext::currentUser();
    if (!user) {
        logDebug(QStringLiteral("error:saveDataBindUser but user is null:") + key);
        reportStateLocalSaverError(QStringLiteral("saveDataBindUser-but-user-is-null-") + key);
        return;
    }
    getSerializationCenter()->saveCommonDataForUser(user->id, key, value, neverExpire);
}

QString StateLocalSaver::getDataBindUser(const QString &key)
{
    if (!mUserDataInit) {
        logDebug(QStringLiteral("error:getDataBindUser but userdata not init yet:") + key);
        return {};
    }
    const User *user = appcontext::currentUser();
    if (!user) {
        logDebug(QStringLiteral("error:getDataBindUser but user is null:") + key);
        reportStateLocalSaverError(QStringLiteral("getDataBindUser-but-user-is-null-") + key);
        return {};
    }
    return getSerializationCenter()->getCommonDataForUser(user->id, key);
}

void StateLocalSaver::saveDataBindCourse(const QString &key, const QString &value, bool neverExpire)
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry) {
        logDebug(QStringLiteral("error:saveDataBindCourse but classentry is null"));
        reportStateLocalSaverError(QStringLiteral("saveDataBindCourse-but-user-is-null-") + key);
        return;
    }
    getSerializationCenter()->saveCommonDataForClass(entry->getClassId(), key, value, neverExpire);
}

QString StateLocalSaver::getDataBindCourse(const QString &key)
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry) {
        logDebug(QStringLiteral("error:getDataBindCourse but classentry is null:") + key);
        reportStateLocalSaverError(QStringLiteral("getDataBindCourse-but-user-is-null-") + key);
        return {};
    }
    return getSerializationCenter()->getCommonDataForClass(entry->getClassId(), key);
}

int StateLocalSaver::volumeOf(const QString &key)
{
    bool ok = false;
    const int volume = getDataBindUser(key).toInt(&ok);
    return ok && volume > 0 ? volume : kDefaultVolume;
}

void StateLocalSaver::saveMp3Volume(int volume)
{
    saveDataBindUser(QLatin1String(kMp3Volume), QString::number(volume), true);
}

int StateLocalSaver::getMp3Volume()
{
    return volumeOf(QLatin1String(kMp3Volume));
}

void StateLocalSaver::saveMp4Volume(int volume)
{
    saveDataBindUser(QLatin1String(kMp4Volume), QString::number(volume), true);
}

int StateLocalSaver::getMp4Volume()
{
    return volumeOf(QLatin1String(kMp4Volume));
}

void StateLocalSaver::saveGuideVisible(const QString &visible)
{
    saveDataBindUser(QLatin1String(kNewerGuide), visible, true);
}

QString StateLocalSaver::getGuideVisible()
{
    const QString visible = getDataBindUser(QLatin1String(kNewerGuide));
    return visible.isEmpty() ? QStringLiteral("1") : visible;
}

void StateLocalSaver::saveScreenshotTipsVisible(const QString &visible)
{
    saveDataBindUser(QLatin1String(kScreenshotTip), visible, true);
}

QString StateLocalSaver::getScreenshotTipsVisible()
{
    const QString visible = getDataBindUser(QLatin1String(kScreenshotTip));
    return visible.isEmpty() ? QStringLiteral("0") : visible;
}

// --- life and loading ----------------------------------------------------------------------

void StateLocalSaver::init()
{
    mUserDataInit = false;
    serializationCenter *store = getSerializationCenter();
    NotificationCenter *hub = NotificationCenter::instance();
    m_connections = {
            connect(hub,
                    &NotificationCenter::signal_userLogin,
                    this,
                    &StateLocalSaver::slot_onUserLogIn,
                    Qt::QueuedConnection),
            connect(hub,
                    &NotificationCenter::signal_userLogOut,
                    this,
                    &StateLocalSaver::slot_onUserLogOut,
                    Qt::QueuedConnection),
            connect(store,
                    &serializationCenter::signal_commondata_read_finished,
                    this,
                    &StateLocalSaver::slot_onCommondata_read_finished,
                    Qt::QueuedConnection),
            connect(store,
                    &serializationCenter::signal_classdata_read_finished,
                    this,
                    &StateLocalSaver::slot_onClassCommonData_read_finished,
                    Qt::QueuedConnection),
            connect(store,
                    &serializationCenter::signal_docinfo_read_finished,
                    this,
                    &StateLocalSaver::slot_onClassDocData_read_finished,
                    Qt::QueuedConnection),
    };
    // Only now: a load that finished before the connections were made would
    // leave the user's data marked as not loaded for the whole run.
    if (const User *user = appcontext::currentUser())
        store->initCommonData(user->id);
}

void StateLocalSaver::uninit()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void StateLocalSaver::initClassSaveData()
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry) {
        logDebug(QStringLiteral("initClassSaveData:initClassSaveData:curclass is null"));
        return;
    }
    logDebug(QStringLiteral("initClassSaveData:initClassSaveData:start"));
    m_institutionId = QString::number(entry->institutionId);
    m_classId = entry->id;
    getSerializationCenter()->initCommonDataForClass(entry->getClassId());
    m_classValues.clear();
}

void StateLocalSaver::resetClassSaveData()
{
    serializationCenter *store = getSerializationCenter();
    store->resetCommonDataForClass();
    store->resetDocInfoForCLass();
    m_institutionId.clear();
    m_classId.clear();
    m_classValues.clear();
}

void StateLocalSaver::slot_onUserLogIn(const QString &userId)
{
    getSerializationCenter()->initCommonData(userId);
}

void StateLocalSaver::slot_onUserLogOut()
{
    mUserDataInit = false;
    getSerializationCenter()->resetCommonData();
}

void StateLocalSaver::slot_onCommondata_read_finished()
{
    mUserDataInit = true;
}

void StateLocalSaver::slot_onClassCommonData_read_finished()
{
    logDebug(QStringLiteral("initClassSaveData:StateLocalSaver:start initDocInfoForClass:%1,%2")
                     .arg(m_institutionId, m_classId));
    getSerializationCenter()->initDocInfoForClass(m_institutionId, m_classId);
}

void StateLocalSaver::slot_onClassDocData_read_finished()
{
    emit signal_classSaveDataReadFinished();
}

// --- memory only ----------------------------------------------------------------------------

void StateLocalSaver::saveDataInMemory(const QString &key, const QString &value, bool classScoped)
{
    if (key.isEmpty())
        return;
    (classScoped ? m_classValues : m_runValues).insert(key, value);
}

QString StateLocalSaver::getDataInMemory(const QString &key) const
{
    if (key.isEmpty())
        return {};
    const auto classValue = m_classValues.constFind(key);
    return classValue != m_classValues.cend() ? *classValue : m_runValues.value(key);
}

void StateLocalSaver::clearDataInMemory(const QString &key)
{
    if (key.isEmpty())
        return;
    if (!m_classValues.remove(key))
        m_runValues.remove(key);
}
