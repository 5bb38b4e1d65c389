#include "clientcontext.h"

#include "adapter/defaultbusinessservice.h"
#include "clientparts.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/serializationcenter.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/performance/performancecenter.h"
#include "notificationcenter.h"
#include "profile.h"
#include "report/reportmanager/reportstatemanager.h"
#include "utils/clientlog/encryptor.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/mac/machelperevents.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

#include <utility>

Q_LOGGING_CATEGORY(lcContext, "classdesk.context")

ClientContext *ClientContext::clientContext = nullptr;

namespace {

const char kUserKey[] = "user";
const char kSmallClassModeKey[] = "smallClassMode";
const char kLargeGroupClass[] = "largeGroupClass";
const int kInnerInstIdTimeoutSeconds = 10;

// Parsed without a log line: the texts read here hold tokens and passwords.
QJsonObject parseObjectQuietly(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Every member as text, the way Json::toHash gives it.
QHash<QString, QString> textsOf(const QJsonObject &object)
{
    QHash<QString, QString> texts;
    for (auto it = object.begin(); it != object.end(); ++it)
        texts.insert(it.key(), Json::getValueString(it.value()));
    return texts;
}

// A user record is a JSON object that names the user.
// Read through the JSON reader, so a record that does not parse leaves its
// (masked) failure line in the log.
bool isUserRecord(const QString &userJson)
{
    return !Json(userJson).getString(QStringLiteral("id")).isEmpty();
}

// The file's text up to its first zero byte; false when it cannot be read.
bool readUtf8File(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *text = fromUtf8Str(file.readAll().constData());
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

QString firstUsableInstitutionId(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (id != QLatin1String("0"))
            return id;
    }
    return QStringLiteral("0");
}

// The two texts joined by a space; the one that is not empty when the other is.
QString joinNonEmpty(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    return second.isEmpty() ? first : first + QLatin1Char(' ') + second;
}

} // namespace

ClientContext::ClientContext(QObject *parent)
    : QObject(parent)
    , runTimeState(std::make_unique<RunTimeState>())
    , clientTypeLock(QSharedPointer<QRecursiveMutex>::create())
    , languageLock(QSharedPointer<QRecursiveMutex>::create())
{
    // The platform helper, below the context, hears the screen unlock after
    // a lock; the class may have gone on without the user meanwhile.
    connect(MacHelperEvents::instance(),
            &MacHelperEvents::screenUnlocked,
            this,
            &ClientContext::leaveAfterScreenUnlock);
}

void ClientContext::leaveAfterScreenUnlock()
{
    if (clientContext != this)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    if (currentClass)
        emit hub->signal_leaveRoom(currentClass, eLeaveFromScreenUnlocked);
    else
        emit hub->signal_reloadSchedulePage();
}

// The business client, the class record, the class controller and the
// plug-in context are children: they go with the context.
ClientContext::~ClientContext()
{
    {
        QWriteLocker locker(&lifetimeLock());
        if (clientContext == this)
            clientContext = nullptr;
    }
    // The class entry is the context's (setCurrentClass replaces it).
    delete std::exchange(currentClass, nullptr);
}

void ClientContext::setCurrent(ClientContext *context)
{
    QWriteLocker locker(&lifetimeLock());
    clientContext = context;
}

QReadWriteLock &ClientContext::lifetimeLock()
{
    static QReadWriteLock lock;
    return lock;
}

bool ClientContext::initialize()
{
    if (clientContext)
        return true;
    qCDebug(lcContext) << "ClientContext::initialize";
    setCurrent(new ClientContext);
    if (!clientContext->loadIni())
        return false;
    clientContext->initializeServices();
    return true;
}

void ClientContext::initializeServices()
{
    clientVersion = getMyVersion();
    businessService = clientparts::makeBusinessService(this);
    // Before the local data: a restored user asks for its configuration with it.
    appId = getParameter(QStringLiteral("appId"));
    loadLocalData();
    loadVirtualDeviceNames();
    appMode = AppMode1vs1;
    clientparts::startServices();
    UserManager::soleInstance->intialize();
    clientparts::startLineManager();
}

void ClientContext::uninitialize()
{
    if (!clientContext)
        return;
    clientContext->saveLocalData();
    // Its end lets it go as the application's context.
    delete clientContext;
    qCDebug(lcContext) << "client context uninitialized";
}

bool ClientContext::loadIni()
{
    const QString path = StandardPath::getResourcePath() + QLatin1String("/app.ini");
    qCDebug(lcContext).noquote() << "ini: " + path;
    QString text;
    if (!readUtf8File(path, &text))
        return false;
    qCDebug(lcContext).noquote() << maskCredentialValues(text);
    setInitParameters(text);
    const QString configServer = QStringLiteral("configServerUrl");
    if (parameters.contains(configServer))
        parameters.insert(QStringLiteral("businessServerUrl"), parameters.value(configServer));
    return true;
}

void ClientContext::setInitParameters(const QString &json)
{
    parameters.replace(textsOf(parseObjectQuietly(json)));
}

QString ClientContext::getParameter(const QString &key) const
{
    return parameters.value(key);
}

void ClientContext::setParameter(const QString &key, const QString &value)
{
    parameters.insert(key, value);
}

QString ClientContext::getLocalData(const QString &key) const
{
    return localData.value(key);
}

QString ClientContext::getLoadDataFileName() const
{
    QString dataDir;
    StandardPath::getAppDataDir(dataDir);
    return dataDir + QLatin1String("/local.dat");
}

bool ClientContext::loadLocalData()
{
    const QString path = getLoadDataFileName();
    qCDebug(lcContext).noquote() << "ClientContext::loadLocalData:" + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        return true;
    Encryptor *cipher = Encryptor::instance();
    const QString text
            = cipher ? cipher->aesDecryptByteArray(bytes) : fromUtf8Str(bytes.constData());

    // Replaced at the next save either way: say what is lost and why. Key
    // names only, never values (the file holds the user's token).
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        qCWarning(lcContext).noquote()
                << QStringLiteral("ClientContext::loadLocalData local.dat dropped: its %1 bytes "
                                  "do not decrypt to a JSON object (damaged, or written with "
                                  "another installation's key); no signed-in user, language or "
                                  "other stored value is restored")
                           .arg(bytes.size());
        // Text that decrypts but does not parse stands for an empty store;
        // bytes that do not decrypt leave what is known untouched.
        if (!text.isEmpty())
            localData.clear();
        return true;
    }
    const QJsonObject stored = document.object();
    if (stored.contains(QLatin1String(kUserKey))) {
        const QJsonObject user = parseObjectQuietly(
                decodeFromBase64(Json::getValueString(stored.value(QLatin1String(kUserKey)))));
        const QString storedType = Json::getValueString(user.value(QLatin1String("type")));
        if (user.contains(QLatin1String("type")) && storedType != getClientType()) {
            qCWarning(lcContext).noquote()
                    << QStringLiteral("ClientContext::loadLocalData app.ini local.dat type not "
                                      "match: the file's user is a \"%1\", this installation's "
                                      "\"clienttype\" is \"%2\"; dropped: %3")
                               .arg(storedType, getClientType(), stored.keys().join(", "));
            return false;
        }
    }
    localData.clear();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        localData.insert(it.key(), decodeFromBase64(Json::getValueString(it.value())));
    m_localDataInFile = localData;
    m_localDataInFileKnown = true;

    restoreUserFromLocalData();
    const QString storedUsign = getLocalData(QStringLiteral("usign"));
    if (!storedUsign.isEmpty())
        usign = storedUsign;
    const auto https = localData.constFind(QStringLiteral("mainNetHostHttpsEnabled"));
    if (https != localData.constEnd() && mainNetHostHttpsEnabled)
        mainNetHostHttpsEnabled = https.value() == QLatin1String("true");
    return true;
}

void ClientContext::restoreUserFromLocalData()
{
    if (!localData.contains(QLatin1String(kUserKey)))
        return;
    setCurrentUser(localData.value(QLatin1String(kUserKey)));
    const QPointer<User> user = currentUser;
    if (!user)
        return;
    if (!user->token.isEmpty()) {
        QString token = user->token;
        if (!businessService || !businessService->updateToken(token)) {
            token.clear();
            qCDebug(lcContext) << "-- update token failed";
        }
        if (!user)
            return;
        user->token = token;
        localData.insert(QLatin1String(kUserKey), user->toJsonStr());
        saveLocalData();
    }
    qCDebug(lcContext) << "-- initialized user from local data";
}

void ClientContext::saveLocalData()
{
    // The assistant role never writes the file.
    if (currentUser && currentUser->isAssistant())
        return;
    const QString path = getLoadDataFileName();
    if (m_localDataInFileKnown && localData == m_localDataInFile && QFile::exists(path))
        return;
    if (localData.isEmpty()) {
        QFile::remove(path);
        qCDebug(lcContext) << "delete local data";
        return;
    }
    // The file holds the user's token and password: never in clear.
    Encryptor *cipher = Encryptor::instance();
    if (!cipher || !cipher->isInitialised()) {
        qCWarning(lcContext)
                << "ClientContext::saveLocalData: the cipher is not ready, local data not written";
        return;
    }
    QJsonObject members;
    for (auto it = localData.constBegin(); it != localData.constEnd(); ++it)
        members.insert(it.key(), encodeQStringToBase64(it.value()));
    const QString json = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
    QString error;
    if (!writeFileAtomically(path, cipher->aesEncryptQString(json), &error)) {
        qCWarning(lcContext).noquote()
                << "ClientContext::saveLocalData: writing local data failed:" << error;
        return;
    }
    m_localDataInFile = localData;
    m_localDataInFileKnown = true;
    qCDebug(lcContext) << "write local data successed";
}

QString ClientContext::getlVirtualDeviceFileName() const
{
    return StandardPath::getResourcePath() + QLatin1String("/vdnames.txt");
}

void ClientContext::loadVirtualDeviceNames()
{
    const QString path = getlVirtualDeviceFileName();
    qCDebug(lcContext).noquote() << "ClientContext::loadVirtualDeviceNames: " + path;
    QString text;
    if (!readUtf8File(path, &text))
        return;
    virtualDeviceNames = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (virtualDeviceNames.isEmpty())
        return;
    bool isNumber = false;
    const int version = virtualDeviceNames.first().toInt(&isNumber, 10);
    virtualDeviceNamesVersion = isNumber ? version : 0;
    if (isNumber)
        virtualDeviceNames.removeFirst();
    else
        virtualDeviceNames.clear();
}

void ClientContext::appendNewVirtualDeviceNames(int version, const QStringList &names)
{
    if (version <= virtualDeviceNamesVersion)
        return;
    virtualDeviceNames.append(names);
    virtualDeviceNamesVersion = version;
    saveVirtualDeviceNames();
}

void ClientContext::saveVirtualDeviceNames()
{
    const QString path = getlVirtualDeviceFileName();
    qCDebug(lcContext).noquote() << "ClientContext::saveVirtualDeviceNames: " + path;
    QString text = QString::number(virtualDeviceNamesVersion) + QLatin1Char('\n');
    for (const QString &name : qAsConst(virtualDeviceNames))
        text += name + QLatin1Char('\n');
    QString error;
    if (!writeFileAtomically(path, text.toUtf8(), &error)) {
        qCWarning(lcContext).noquote() << "ClientContext::saveVirtualDeviceNames: failed:" << error;
        return;
    }
    qCDebug(lcContext) << "--write virtual device names successed";
}

void ClientContext::fetchVirtualDeviceNames()
{
    if (!currentUser || !businessService)
        return;
    int version = virtualDeviceNamesVersion;
    const QStringList names = businessService->getVirtualDeviceNames(version, currentUser->token);
    if (version > virtualDeviceNamesVersion)
        appendNewVirtualDeviceNames(version, names);
}

void ClientContext::setUsign(const QString &signature, bool save)
{
    usign = signature;
    if (!save)
        return;
    if (signature.isEmpty())
        localData.remove(QStringLiteral("usign"));
    else
        localData.insert(QStringLiteral("usign"), signature);
}

void ClientContext::setCurrentUser(const QString &userJson)
{
    qCDebug(lcContext) << "ClientContext::setCurrentUser:";
    if (currentClass) {
        qCDebug(lcContext) << "-- current classroom not exit";
        return;
    }
    if (currentUser) {
        currentUser = nullptr;
        localData.remove(QLatin1String(kUserKey));
        qCDebug(lcContext) << "-- remove old current user";
    }
    if (userJson.isEmpty()) {
        UserManager::soleInstance->reset();
        clientparts::resetGroups();
        localData.remove(QLatin1String(kUserKey));
        return;
    }

    // Only a user that parsed and whose configuration came is remembered in
    // "local.dat": anything else would come back at every start.
    if (!isUserRecord(userJson)) {
        qCCritical(lcContext) << "--user record does not parse, no user set";
        UserManager::soleInstance->reset();
        clientparts::resetGroups();
        localData.remove(QLatin1String(kUserKey));
        return;
    }
    const QPointer<User> user = UserManager::soleInstance->addSelf(userJson);
    currentUser = user;
    const bool configured = fetchCurrentUserConfigParams();
    if (!user || currentUser != user)
        return; // replaced while the configuration was fetched
    if (!configured) {
        qCCritical(lcContext) << "--failed to fetch current user config params";
        UserManager::soleInstance->reset();
        clientparts::resetGroups();
        currentUser = nullptr;
        // A wait cut short by the program's end says nothing about the user.
        if (!isExitingApp())
            localData.remove(QLatin1String(kUserKey));
        return;
    }
    localData.insert(QLatin1String(kUserKey), userJson);

    clientparts::setClassControllerForRole(this, *user);
    getSerializationCenter()->setIsTeacher(user->isTeacher());
    clientparts::setStreamUserId(user->id);
    emit signal_currentUserSet();
    emit NotificationCenter::instance()->signal_userLogin(user->id);
    MetricpostManager::instance()->init();
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Start"));
}

void ClientContext::updateCurrentUserInfo(const QString &userJson)
{
    qCDebug(lcContext) << "ClientContext::changeCurrentUser:";
    if (userJson.isEmpty()) {
        qCDebug(lcContext) << "-- updateCurrentUserInfo userJson is empty";
        return;
    }
    if (currentClass) {
        qCDebug(lcContext) << "-- current classroom not exit";
        return;
    }
    if (!isUserRecord(userJson)) {
        qCCritical(lcContext) << "-- updateCurrentUserInfo user record does not parse";
        return;
    }
    if (currentUser) {
        currentUser = nullptr;
        localData.remove(QLatin1String(kUserKey));
        qCDebug(lcContext) << "-- remove old current user";
    }
    currentUser = UserManager::soleInstance->addSelf(userJson);
    localData.insert(QLatin1String(kUserKey), userJson);
    saveLocalData();
    getSerializationCenter()->setIsTeacher(currentUser->isTeacher());
    clientparts::setStreamUserId(currentUser->id);
}

void ClientContext::updateAndSaveUserInfo()
{
    if (!currentUser)
        return;
    localData.insert(QLatin1String(kUserKey), currentUser->toJsonStr());
    saveLocalData();
}

User *ClientContext::createUserForTokenLargeClass(const QString &classJson)
{
    const QJsonObject record = parseObjectQuietly(classJson);
    const QString id = Json::getValueString(record.value(QLatin1String("userID")));
    const QString name = Json::getValueString(record.value(QLatin1String("userName")));
    if (id.isEmpty())
        return nullptr;
    return UserManager::soleInstance->addSelf(
            id, name, QStringLiteral("student"), {}, {}, {}, {}, {});
}

void ClientContext::setCurrentClass(const QString &classJson)
{
    // The old record goes first: the new one's scenario is applied while no
    // class is set.
    delete std::exchange(currentClass, nullptr);
    auto *entry = new ClassEntry(classJson);
    entry->setParent(this);
    currentClass = entry;
    const QPointer<ClassEntry> cls = entry;

    setAppModeByScenario(entry->getScenario());
    smallClassMode.clear();
    institutionId = entry->institutionId;
    runTimeState->saveCurRoomid(entry->getClassId());

    if (!currentUser && entry->getScenario() == QLatin1String("1")) {
        User *user = createUserForTokenLargeClass(classJson);
        if (!user) {
            qCDebug(lcContext).noquote()
                    << "error:ClientContext::setCurrentClass:user info is empty:"
                               + maskCredentialValues(classJson);
            delete std::exchange(currentClass, nullptr);
            return;
        }
        currentUser = user;
        clientparts::setStreamUserId(user->id);
        // The user made from the class record is a student: give it the
        // student's policy whatever an earlier user left behind.
        clientparts::setStudentClassController(this);
    }
    if (currentUser && currentUser->token.isEmpty() && !entry->command.isEmpty()) {
        entry->lessonType = 4;
        if (entry->status == 0)
            entry->status = 1;
        clientparts::setStudentClassController(this);
    }

    const bool configured = fetchCurrentClassConfigParams();
    if (!cls || currentClass != cls)
        return; // replaced while the configuration was fetched
    if (!configured) {
        delete std::exchange(currentClass, nullptr);
        return;
    }

    clientparts::assembleClass(this, entry);
    emit signal_currentClassSet();
}

void ClientContext::clearCurentClass()
{
    qCDebug(lcContext) << "ClientContext::clearCurrentClass";
    delete std::exchange(currentClass, nullptr);
}

void ClientContext::setAppModeByScenario(const QString &scenario)
{
    const int smallClassRule = -1;
    static const struct
    {
        const char *scenario;
        int appMode;
        int maxStreams;
    } modes[] = {
            {"1vsN", AppMode1vsN, 6},
            {"3", AppMode1vsN, 6},
            {"smallClass", AppModeSmallClass, smallClassRule},
            {"7", AppModeSmallClass, smallClassRule},
            {"largeClass", AppModeLargeClass, 0},
            {"1", AppModeLargeClass, 0},
            {"2", AppModeLargeClass, 0},
            {"IBL", AppModeIBL, 0},
            {"largeGroupClass", AppModeSmallClass, 7},
            {"9", AppModeSmallClass, 7},
    };
    for (const auto &mode : modes) {
        if (scenario != QLatin1String(mode.scenario))
            continue;
        appMode = mode.appMode;
        if (mode.maxStreams == smallClassRule)
            setupSmallClassMode();
        else
            clientparts::setMaxStreamNum(mode.maxStreams);
        return;
    }
    appMode = AppMode1vs1;
    clientparts::setMaxStreamNum(1);
}

void ClientContext::setupSmallClassMode()
{
    clientparts::setMaxStreamNum(getSmallClassMaxStudentNumber());
    const QString scenario = currentClass ? currentClass->getScenario() : QString();
    const bool largeGroup
            = scenario == QLatin1String(kLargeGroupClass) || scenario == QLatin1String("9");
    parameters.insert(QLatin1String(kSmallClassModeKey),
                      largeGroup ? QLatin1String(kLargeGroupClass) : QLatin1String("all"));
    smallClassMode = getParameter(QLatin1String(kSmallClassModeKey));
}

int ClientContext::getSmallClassMaxStudentNumber() const
{
    const int fromProfile
            = Profile::instance()
                      ->getString(QStringLiteral("test.maxstudentnumber"), QStringLiteral("0"))
                      .toInt();
    if (fromProfile > 0)
        return fromProfile;
    if (getParameter(QLatin1String(kSmallClassModeKey)) != QLatin1String(kLargeGroupClass))
        return Constants::smallclassMaxStudents;
    const int configured = getParameter(QStringLiteral("smallClassMaxStudent")).toInt();
    return configured != 0 ? configured : 200;
}

bool ClientContext::reJoinCurrentClassRoom()
{
    qCDebug(lcContext) << "ClientContext::reJoinCurrentClassRoom";
    const QPointer<ClassEntry> cls = currentClass;
    if (cls && currentUser && businessService && cls->lessonType == 2) {
        const QStringList ids = businessService->requestInnerInstId(currentUser->token,
                                                                    kInnerInstIdTimeoutSeconds);
        parameters.insert(QStringLiteral("innerInstId"), firstUsableInstitutionId(ids));
    }
    if (fetchCurrentClassConfigParams())
        return true;
    if (cls && currentClass == cls)
        delete std::exchange(currentClass, nullptr);
    return false;
}

bool ClientContext::isCompleted() const
{
    return !appId.isEmpty() && currentUser && currentUser->isValid() && currentClass
           && currentClass->isValid();
}

bool ClientContext::needRecordPodiumOrMikeNumber() const
{
    return currentUser && currentUser->isTeacher() && appMode == AppModeSmallClass;
}

void ClientContext::setTeacherOnline(bool online, const QString &reason)
{
    if (runTimeState)
        runTimeState->setTeacherOnline(online, reason);
}

bool ClientContext::isTeacherOnline() const
{
    return runTimeState && runTimeState->isTeacherOnline();
}

void ClientContext::updateServerTime(const QDateTime &serverTime)
{
    if (!serverTime.isValid())
        return;
    serverTimeOffset = int(QDateTime::currentDateTime().secsTo(serverTime));
    qCDebug(lcContext).noquote() << QStringLiteral("ClientContext::updateServerTime:time span:%1 s")
                                            .arg(serverTimeOffset);
}

QDateTime ClientContext::getServerTime() const
{
    return QDateTime::currentDateTime().addSecs(serverTimeOffset);
}

bool ClientContext::fetchCurrentUserConfigParams()
{
    const QPointer<User> user = currentUser;
    if (!user || !businessService)
        return false;
    const QHash<QString, QString> reply = businessService->getUserConfigParams(
            appId, user->id, user->type, getParameter(QStringLiteral("language")), user->token);
    takeReplyKeys(userConfigKeys, reply);
    if (reply.isEmpty())
        return false;

    const QString businessServer = QStringLiteral("businessServerUrl");
    if (!reply.contains(businessServer)) {
        qCCritical(lcContext)
                << "ClientContext::fetchCurrentUserConfigParams: businessServerUrl lost";
        return false;
    }
    parameters.insert(businessServer, reply.value(businessServer));
    for (const QString &key :
         {QStringLiteral("reportServerUrl"), QStringLiteral("uploadVideoServerUrl")}) {
        if (reply.contains(key))
            parameters.insert(key, reply.value(key));
        else
            qCDebug(lcContext).noquote()
                    << "ClientContext::fetchCurrentUserConfigParams: " + key + " lost";
    }
    return true;
}

bool ClientContext::fetchCurrentClassConfigParams()
{
    const QPointer<User> user = currentUser;
    const QPointer<ClassEntry> cls = currentClass;
    if (!user || !cls || !businessService)
        return false;

    QString appIdArgument = appId;
    QString roomType;
    if (cls->isLiteWeightClassEntry()) {
        appIdArgument = QString::number(cls->institutionId);
        roomType = QString::number(cls->getClassMode());
    }
    if (cls->lessonType == 2) {
        appIdArgument = getInstitutionIdOfExperienceLesson();
        if (!cls || !user)
            return false;
        roomType = QString::number(cls->getExperienceLessonClassMode());
    }

    parameters.insert(QStringLiteral("imserverUrl"), QString());
    const QString language = getParameter(QStringLiteral("language"));
    QString rawText;
    QHash<QString, QString> reply;
    if (appMode == AppModeLargeClass) {
        rawText = businessService->getLargeClassConfigParams(appIdArgument,
                                                             cls->getClassId(),
                                                             user->id,
                                                             user->type,
                                                             language,
                                                             user->token,
                                                             roomType,
                                                             cls->teacherId);
        reply = textsOf(parseObjectQuietly(rawText));
        clientparts::takeBackupLines(rawText);
    } else {
        reply = businessService->getClassConfigParams(appIdArgument,
                                                      cls->getClassId(),
                                                      user->id,
                                                      user->type,
                                                      language,
                                                      user->token,
                                                      roomType,
                                                      cls->teacherId,
                                                      rawText);
    }
    parameters.insert(QStringLiteral("origiCloudParamStr"), rawText);
    if (reply.isEmpty() || !user || currentClass != cls)
        return false;

    clientparts::alignServiceLines();
    takeReplyKeys(classConfigKeys, reply);
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
    loadLocalTestConfig(QStringLiteral("class_config.ini"));
    if (appMode == AppModeSmallClass && cls->isLiteWeightClassEntry()) {
        const QList<QVariantMap> students = loadTestStudents(QStringLiteral("studentlist.txt"));
        if (!students.isEmpty())
            UserManager::soleInstance->setStudents(students, UserManager::OrderAsGiven);
    }
    mergeRecordServerUrls();
    updateStreamSdkOptions();
    if (appMode == AppModeSmallClass)
        setupSmallClassMode();
    else
        smallClassMode.clear();
    updateMirrorMode();
    PerformanceCenter::instance()->initPerformanceParams();
    return true;
}

void ClientContext::takeReplyKeys(QStringList &keys, const QHash<QString, QString> &reply)
{
    for (const QString &key : qAsConst(keys))
        parameters.remove(key);
    keys = reply.keys();
}

void ClientContext::mergeRecordServerUrls()
{
    const QString singleKey = QStringLiteral("recordServerUrl");
    if (!parameters.contains(singleKey))
        return;
    const QString url = parameters.value(singleKey);
    const QString listKey = QStringLiteral("recordServerUrls");
    if (!parameters.contains(listKey)) {
        parameters.insert(listKey, url);
        return;
    }
    const QString urls = parameters.value(listKey);
    if (urls.contains(url))
        return;
    parameters.insert(listKey, urls.isEmpty() ? url : url + QLatin1Char(';') + urls);
}

void ClientContext::updateStreamSdkOptions()
{
    QString options = getParameter(QStringLiteral("streamSdkOptions"));
    if (appMode != AppModeLargeClass && clientparts::isPrivacyRecord()
        && options.contains(QLatin1String("trtc")))
        options = QStringLiteral("trtc");
    streamSdkOptionList = options.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void ClientContext::updateMirrorMode()
{
    const bool mirrored = clientparts::isVideoMirrored(currentUser && currentUser->isStudent());
    parameters.insert(QStringLiteral("videomirrormode"),
                      mirrored ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ClientContext::getClientType() const
{
    QString clientType = getLocalData(QStringLiteral("clienttype"));
    if (clientType.isEmpty())
        clientType = getParameter(QStringLiteral("clienttype"));
    QMutexLocker locker(clientTypeLock.data());
    clientTypeValue = clientType;
    return clientType;
}

QString ClientContext::getClientTypeValue() const
{
    QMutexLocker locker(clientTypeLock.data());
    return clientTypeValue;
}

void ClientContext::setClientTypeValue(const QString &clientType)
{
    QMutexLocker locker(clientTypeLock.data());
    clientTypeValue = clientType;
}

QString ClientContext::getLanguage() const
{
    QString language = getLocalData(QStringLiteral("language"));
    if (language.isEmpty())
        language = getParameter(QStringLiteral("language"));
    if (language.isEmpty())
        language = QStringLiteral("ch");
    QMutexLocker locker(languageLock.data());
    languageValue = language;
    return language;
}

QString ClientContext::getLanguageValue() const
{
    QMutexLocker locker(languageLock.data());
    return languageValue;
}

void ClientContext::setLanguageValue(const QString &language)
{
    QMutexLocker locker(languageLock.data());
    languageValue = language;
}

bool ClientContext::setLanguage(const QString &language)
{
    const QString code = language.toLower();
    if (code != QLatin1String("en") && code != QLatin1String("ch"))
        return false;
    if (getLocalData(QStringLiteral("language")) != code) {
        localData.insert(QStringLiteral("language"), code);
        setLanguageValue(code);
        emit signal_languageChanged(code);
    }
    return true;
}

QString ClientContext::getUrlForLanguage(const QString &url) const
{
    if (getParameter(QStringLiteral("enableLanguageSwitch")) != QLatin1String("true"))
        return url;
    const int fragment = url.indexOf(QLatin1Char('#'));
    if (fragment < 0)
        return url; // inserting without a fragment would repeat the whole address
    QString language = getLanguage();
    if (language == QLatin1String("ch"))
        language = QStringLiteral("zh");
    return url.left(fragment) + language + QLatin1Char('/') + url.mid(fragment);
}

QString ClientContext::getInstitutionIdOfExperienceLesson()
{
    if (!currentClass)
        return {};
    if (currentClass->institutionId != 0)
        return QString::number(currentClass->institutionId);
    const QString known = getParameter(QStringLiteral("innerInstId"));
    if (!known.isEmpty() || !currentUser || !businessService)
        return known;
    const QString id = firstUsableInstitutionId(
            businessService->requestInnerInstId(currentUser->token, kInnerInstIdTimeoutSeconds));
    parameters.insert(QStringLiteral("innerInstId"), id);
    return id;
}

bool ClientContext::useNewScribble() const
{
    return getParameter(QStringLiteral("newScribble"))
                   .compare(QLatin1String("true"), Qt::CaseInsensitive)
           == 0;
}

bool ClientContext::useNewScribble(QString &serverUrl, QString &bucketName) const
{
    const bool newScribble = useNewScribble();
    serverUrl = getParameter(newScribble ? QStringLiteral("newScribbleServerUrl")
                                         : QStringLiteral("scribbleServerUrl"));
    bucketName = getParameter(QStringLiteral("ossBucketName"));
    return newScribble;
}

void ClientContext::getWatermarkInfo(QString &text, int &interval) const
{
    text = QString();
    interval = 60;
    if (getParameter(QStringLiteral("watermark_status")).toInt() != 1)
        return;
    interval = getParameter(QStringLiteral("watermark_time")).toInt();
    const int type = getParameter(QStringLiteral("watermark_type")).toInt();
    if (type == 1) {
        text = getParameter(QStringLiteral("watermark_text"));
        return;
    }
    if (!currentUser) {
        qCDebug(lcContext) << "getWatermarkInfo"
                           << "no user";
        return;
    }
    switch (type) {
    case 2:
        text = joinNonEmpty(currentUser->name, currentUser->mobile);
        break;
    case 3:
        text = currentUser->id;
        break;
    case 4:
        text = joinNonEmpty(currentUser->name, currentUser->id);
        break;
    default:
        break;
    }
}

QString ClientContext::getResourceFromCache(const QString &path)
{
    if (path.isEmpty())
        return {};
    const auto cached = resourceCache.constFind(path);
    if (cached != resourceCache.constEnd())
        return cached.value();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString base64 = QString::fromLatin1(file.readAll().toBase64());
    resourceCache.insert(path, base64);
    return base64;
}

QString ClientContext::getDeviceTestData()
{
    if (!currentUser || !businessService)
        return {};
    return businessService->getDeviceTestData(appId,
                                              currentUser->id,
                                              currentUser->type,
                                              getParameter(QStringLiteral("language")),
                                              currentUser->token,
                                              QString::number(institutionId));
}

void ClientContext::setStreamService(const QString &name)
{
    ReportStateManager::instance()->setCurSdkType(name);
    streamService = name;
}

void ClientContext::setInstitutionId(int id)
{
    institutionId = id;
}

void ClientContext::setNimboMsg(const QString &message)
{
    nimboMsg = message;
}

QString ClientContext::getNimboMsg() const
{
    return nimboMsg;
}

void ClientContext::loadLocalTestConfig(const QString &fileName)
{
    const QString path = StandardPath::getResourcePath() + QLatin1Char('/') + fileName;
    qCDebug(lcContext).noquote() << "ClientContext::loadLocalTestConfig: " + path;
    QString text;
    if (!readUtf8File(path, &text))
        return;
    qCDebug(lcContext).noquote() << "--" + maskCredentialValues(text);
    const QHash<QString, QString> members = textsOf(parseObjectQuietly(text));
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const QString key = it.key().trimmed();
        if (key.isEmpty() || key.startsWith(QLatin1Char('-')))
            continue;
        parameters.insert(key, it.value());
        if (!classConfigKeys.contains(key))
            classConfigKeys.append(key);
    }
}

QList<QVariantMap> ClientContext::loadTestStudents(const QString &fileName)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    qCDebug(lcContext).noquote() << "ClientContext::loadTestStudents: " + path;
    QList<QVariantMap> students;
    QString text;
    if (!readUtf8File(path, &text))
        return students;
    qCDebug(lcContext).noquote() << "--" + maskCredentialValues(text);
    Json reader(text);
    int id = reader.getInt(QStringLiteral("studentIdbase"));
    const QStringList names = reader.getString(QStringLiteral("studentNames"))
                                      .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names)
        students.append({{QStringLiteral("id"), id++}, {QStringLiteral("name"), name}});
    return students;
}

QString getMirrorStatusFromCloudControl()
{
    return ClientContext::clientContext
                   ? ClientContext::clientContext->getParameter(QStringLiteral("mirroring_status"))
                   : QString();
}
