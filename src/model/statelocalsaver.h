#pragma once

#include "utils/safesingleton.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

/*
 * The one entry through which views and controllers keep small text values
 * across restarts, bound to the signed-in user or to the current class. Values
 * live in the class-state store (serializationCenter); a few live in memory
 * for the class or the run only. Drives the loading of the class's saved data
 * when a class is joined. GUI thread only.
 */
class StateLocalSaver : public ns_utils::SafeSingletonEx<StateLocalSaver>
{
    Q_OBJECT

public:
    // Values of the signed-in user; refused until the user's data has loaded.
    static void saveDataBindUser(const QString &key, const QString &value, bool neverExpire);
    static QString getDataBindUser(const QString &key);
    // Values of the current class.
    static void saveDataBindCourse(const QString &key, const QString &value, bool neverExpire);
    static QString getDataBindCourse(const QString &key);

    // Player volumes: a missing, non-numeric or non-positive value reads as 70.
    static void saveMp3Volume(int volume);
    static int getMp3Volume();
    static void saveMp4Volume(int volume);
    static int getMp4Volume();
    // "1" unless saved otherwise.
    static void saveGuideVisible(const QString &visible);
    static QString getGuideVisible();
    // "0" unless saved otherwise.
    static void saveScreenshotTipsVisible(const QString &visible);
    static QString getScreenshotTipsVisible();

    static bool isUserDataInit() { return mUserDataInit; }

    void init();
    void uninit();
    // Loads the current class's values, then its documents; ends with
    // signal_classSaveDataReadFinished.
    void initClassSaveData();
    void resetClassSaveData();

    // In memory only: for the class (emptied when a class's data is loaded or
    // reset) or for the run.
    void saveDataInMemory(const QString &key, const QString &value, bool classScoped);
    QString getDataInMemory(const QString &key) const;
    void clearDataInMemory(const QString &key);

signals:
    void signal_classSaveDataReadFinished();

private slots:
    void slot_onUserLogIn(const QString &userId);
    void slot_onUserLogOut();
    void slot_onCommondata_read_finished();
    void slot_onClassCommonData_read_finished();
    void slot_onClassDocData_read_finished();

private:
    friend class ns_utils::SafeSingletonEx<StateLocalSaver>;
    StateLocalSaver() = default;

    static int volumeOf(const QString &key);

    static bool mUserDataInit;

    QString m_institutionId;
    QString m_classId;
    QHash<QString, QString> m_classValues;
    QHash<QString, QString> m_runValues;
    QList<QMetaObject::Connection> m_connections;
};
