#pragma once

#include "controller/classcontroller.h"
#include "model/classtypes.h"
#include "utils/safesingleton.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRect>

class ClassEntry;
class RecordAdapter;
class RecordStateReporter;

/*
 * Ties the class recording to the life of a class on the teacher's client:
 * makes the recorder adapter, starts the recording when the class is under
 * way, hands the recorder the class window's screen rectangle, devices and
 * record servers, passes changes on while it records, and stops it when the
 * class ends or is left, on a forced exit, a display change or a recorder
 * failure. Only classes in the local record mode are recorded, never an
 * experience lesson. GUI thread.
 */
class RecordManager : public QObject, public ns_utils::SafeSingleton<RecordManager>
{
    Q_OBJECT

public:
    RecordManager();
    ~RecordManager() override;

    // Makes the adapter and brings its recorder up for the current class.
    void initialize();
    // Pushes the device and window state to the recorder.
    void updateRecord();
    // Stops the recorder when up and lets the adapter go.
    void destroy();

    bool isInitialized() const { return m_initialized; }

    // The recording configuration of the current class, as handed to the
    // adapter; empty when there is none to hand.
    QHash<QString, QString> makeRecordConfig();
    // The recorder's "Downscale" for a recorded height.
    static QString downscaleFor(int height);

private Q_SLOTS:
    void onRecordFailed(int code, const QString &errorMsg);
    void onRecordStart(ClassController::RecordMode mode);
    void classStarted(const ClassEntry *classEntry);
    void classEnd(const ClassEntry *classEntry);
    void onClassStatusUpdated(const ClassEntry *classEntry);
    void onLeaveRoom(const ClassEntry *classEntry, eLeaveFrom leaveFrom);
    void onDeviceChanged();
    void onDisplayChanged();
    void onForceExit();
    void onUpdateRecordType(int type);
    void onUpdateSubWindow(qulonglong winId, bool isAdd);

private:
    void configRecord();
    void startRecord();
    void stopRecord();
    void connectClass();
    void connectRecording();
    static void disconnectAll(QList<QMetaObject::Connection> &connections);
    QWidget *getSliderFrame() const;
    bool getSliderFrameRect(QRect &rect) const;

    RecordStateReporter *m_reporter = nullptr; // a child of the manager
    bool m_initialized = false;
    QList<QMetaObject::Connection> m_classConnections;
    QList<QMetaObject::Connection> m_recordConnections;
};
