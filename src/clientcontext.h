#pragma once

#include "model/classtypes.h"
#include "model/user.h"
#include "parametertable.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class CefChatWebView;
class ClassController;
class ClassEntry;
class ClassReward;
class DefaultBusinessService;
class PluginContext;
class RunTimeState;

/*
 * The application-wide context: the parameter table (configuration of the
 * program, of the signed-in user and of the current class), the local data kept
 * in "local.dat", the current user and class with what follows from them, and
 * small shared values that other subsystems read and write directly.
 *
 * Reached through clientContext, set by initialize() and valid until
 * uninitialize(). GUI thread only, except the parameter table, which any thread
 * may read (through appcontext::parameter, which holds the context while it
 * reads), and the cached client type and language, each read and written
 * under its own lock. The synchronous business-server
 * calls process events while they wait, so the user and class setters may be
 * re-entered; they re-check the current objects after every wait.
 *
 * Ownership: the context owns the current class, the class controller, the
 * plug-in context and the business client (its children, deleted when
 * replaced; the start-up's assembly, clientparts.h, makes and replaces all
 * but the class) and the run-time state; the current User belongs to
 * UserManager.
 */
class ClientContext : public QObject
{
    Q_OBJECT

public:
    explicit ClientContext(QObject *parent = nullptr);
    ~ClientContext() override;

    static ClientContext *clientContext;
    // Makes the context the application's (or none). A reader on another
    // thread holds lifetimeLock() for reading while it reads through the
    // context; a change of context and a context's end take it for writing,
    // so that no reader is left holding a context that went.
    static void setCurrent(ClientContext *context);
    static QReadWriteLock &lifetimeLock();

    // Creates the context and what it owns, in the start-up order; false when
    // "app.ini" cannot be read (the context then stays, with nothing made).
    static bool initialize();
    // Writes the local data, then frees the context.
    static void uninitialize();

    // Parameter table and "app.ini".
    bool loadIni();
    void setInitParameters(const QString &json);
    QString getParameter(const QString &key) const;
    // A plain keyed assignment on the parameter table.
    void setParameter(const QString &key, const QString &value);
    QString getLocalData(const QString &key) const;

    // "local.dat" and "vdnames.txt".
    QString getLoadDataFileName() const;
    bool loadLocalData();
    void saveLocalData();
    QString getlVirtualDeviceFileName() const;
    void loadVirtualDeviceNames();
    void appendNewVirtualDeviceNames(int version, const QStringList &names);
    void saveVirtualDeviceNames();
    void fetchVirtualDeviceNames();
    void setUsign(const QString &usign, bool save);

    // Current user, current class and app mode.
    void setCurrentUser(const QString &userJson);
    void updateCurrentUserInfo(const QString &userJson);
    void updateAndSaveUserInfo();
    User *createUserForTokenLargeClass(const QString &classJson);
    void setCurrentClass(const QString &classJson);
    void clearCurentClass();
    void setAppModeByScenario(const QString &scenario);
    void setupSmallClassMode();
    int getSmallClassMaxStudentNumber() const;
    bool reJoinCurrentClassRoom();
    bool isCompleted() const;
    bool needRecordPodiumOrMikeNumber() const;
    void setTeacherOnline(bool online, const QString &reason);
    bool isTeacherOnline() const;
    void updateServerTime(const QDateTime &serverTime);
    QDateTime getServerTime() const;

    // Cloud configuration of user and class.
    bool fetchCurrentUserConfigParams();
    bool fetchCurrentClassConfigParams();

    // Role, language and the other queries.
    QString getClientType() const;
    QString getClientTypeValue() const;
    void setClientTypeValue(const QString &clientType);
    QString getLanguage() const;
    QString getLanguageValue() const;
    void setLanguageValue(const QString &language);
    bool setLanguage(const QString &language);
    QString getUrlForLanguage(const QString &url) const;
    QString getInstitutionIdOfExperienceLesson();
    bool useNewScribble() const;
    bool useNewScribble(QString &serverUrl, QString &bucketName) const;
    void getWatermarkInfo(QString &text, int &interval) const;
    QString getResourceFromCache(const QString &path);
    QString getDeviceTestData();
    void setStreamService(const QString &streamService);
    void setInstitutionId(int institutionId);
    void setNimboMsg(const QString &message);
    QString getNimboMsg() const;
    void loadLocalTestConfig(const QString &fileName);
    QList<QVariantMap> loadTestStudents(const QString &fileName);

    ParameterTable parameters;
    QHash<QString, QString> localData;
    QStringList classConfigKeys;
    QStringList userConfigKeys;
    QString appId;
    int appMode = AppMode1vs1;
    QString smallClassMode;
    QPointer<User> currentUser;
    ClassEntry *currentClass = nullptr; // the context's own: freed with it
    ClassController *classController = nullptr;
    PluginContext *pluginContext = nullptr;
    QString streamService;
    QStringList streamSdkOptionList;
    int virtualDeviceNamesVersion = 0;
    QStringList virtualDeviceNames;
    DefaultBusinessService *businessService = nullptr;
    QSharedPointer<ClassReward> classReward;
    QString usign;
    int joiningClassRoom = 0;
    std::unique_ptr<RunTimeState> runTimeState;
    QString clientVersion = QStringLiteral("1.6.4");
    int institutionId = 0;
    CefChatWebView *chatWebView = nullptr;
    bool mainNetHostHttpsEnabled = true;
    QString productTn;
    QString productName;
    QString groupId;
    QString groupName;
    QString groupFlag;
    bool directJoinFromWeb = false;
    int serverTimeOffset = 0;
    bool newScreenshareFlag = false;
    bool newScreenshareTrtcFlag = false;
    mutable QString clientTypeValue;
    QSharedPointer<QRecursiveMutex> clientTypeLock;
    mutable QString languageValue;
    QSharedPointer<QRecursiveMutex> languageLock;
    QMap<QString, QString> resourceCache;
    QString nimboMsg;

Q_SIGNALS:
    void signal_currentUserSet();
    void signal_currentClassSet();
    void signal_languageChanged(const QString &language);

private:
    void initializeServices();
    void restoreUserFromLocalData();
    // Removes the keys of the previous reply of a kind; records the new reply's.
    void takeReplyKeys(QStringList &keys, const QHash<QString, QString> &reply);
    void mergeRecordServerUrls();
    void updateStreamSdkOptions();
    void updateMirrorMode();
    // The context in use leaves its class room, or reloads the schedule page
    // outside a class, when the screen is unlocked after a lock.
    void leaveAfterScreenUnlock();

    // What the local data file holds as far as this run knows: read from it
    // or last written to it. The same table is not written again (each
    // write is flushed to the disk, which may take long on a busy one).
    QHash<QString, QString> m_localDataInFile;
    bool m_localDataInFileKnown = false;
};

// The class cloud configuration's mirroring switch ("mirroring_status").
QString getMirrorStatusFromCloudControl();
