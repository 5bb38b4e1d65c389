#pragma once

#include "controller/classcontroller.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the recorders report, whichever recorder runs.
class RecordAdapterSignal : public QObject
{
    Q_OBJECT

public:
    // The exception of a program that cannot open its end of the recorder
    // link: no recorder can report to it, so the class is not recorded.
    static constexpr int kLinkUnavailable = 11;

Q_SIGNALS:
    void signal_recordException(int code, const QString &message);
    void signal_recordStarted(ClassController::RecordMode mode);
    void signal_recordStopped(ClassController::RecordMode mode);
    void signal_recordSeverChanged(const QString &url);
};

/*
 * Drives one recorder program: the class is recorded by a program of its
 * own, started by the adapter and spoken to over the recorder link. The base
 * keeps the one current adapter, chooses which recorder a class uses and
 * starts a recorder as a child process; each recorder's adapter fills in the
 * operations. Everything runs on the GUI thread.
 */
class RecordAdapter : public QObject
{
    Q_OBJECT

public:
    ~RecordAdapter() override;

    virtual bool initialize() = 0;
    virtual void uninitialize() = 0;
    virtual void config(const QHash<QString, QString> &config) = 0;
    virtual void setRecordMicrophone(const QString &microphone);
    virtual void setRecordSpeaker(const QString &speaker);
    // 1 while the class window is recorded with its pop-ups, 0 while the
    // teacher shares the screen.
    virtual void setRecordType(int type);
    // A pop-up window of the class appeared (add) or went away.
    virtual void updateSubWindow(unsigned long long windowId, bool add);
    virtual void startRecord(const QString &streamId, bool serverRecord) = 0;
    // quit also lets the recorder program go.
    virtual void stopRecord(bool quit) = 0;
    virtual bool isRecroding() = 0;
    // The recorder program is up and answers on its link.
    virtual bool isRecorderStart() = 0;
    virtual void enableMicRecord(bool enable) = 0;
    virtual void targetWindowResized() = 0;
    virtual int getRecordType() const;

    // Makes the current adapter: the TRTC recorder's for a private
    // recording when that recorder is ready, none when it is not (the class
    // is then not recorded), else the default recorder's.
    static void initRecordAdapter();
    // The class is recorded privately: parameter "privacyRecordMac" is "1".
    static bool isPrivacyRecord();
    static RecordAdapter *getRecordAdapter();
    // The one signal object of the recorders, made by initRecordAdapter and
    // deleted by destroy (with every connection made on it); null outside.
    static RecordAdapterSignal *getRecordSignal();
    // There is no backup recorder to switch to.
    static bool changeToBackup();
    // True once any adapter was made in this run.
    static bool isBackup();
    // Deletes the event object and the current adapter; the caller
    // uninitialises it first.
    static void destroy();

    // The start log line's arguments, the value after "-signKey" masked.
    static QString maskedArguments(const QStringList &arguments);

    // Every interval of the adapters is multiplied by it (tests shorten them).
    static void setTimeScale(double scale);

    // How long a recorder asked to quit has to end its file before it is
    // ended by its process id.
    static constexpr int RecorderExitWaitMs = 15000;

protected:
    RecordAdapter() = default;

    // Starts the recorder as a child process without waiting for it; never
    // a second time while it is starting or running.
    void asyncStartRecorder(const QString &program, const QStringList &arguments);
    static int scaled(int ms);

    QProcess *m_recorderProcess = nullptr;
    QString m_recordMicrophone;
    QString m_recordSpeaker;
    int m_recordType = 1;
    QString m_recorderPath;

protected Q_SLOTS:
    void onRecorderProcessStarted();
    void onRecorderProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onRecorderProcessError(QProcess::ProcessError error);
    void onRecorderProcessStateChanged(QProcess::ProcessState state);

private:
    // Lets a running recorder child end its file in its own time: asked to
    // quit now, ended by its id after the bound, never waited for.
    void releaseRecorderProcess();

    static RecordAdapter *recorderAdapter;
    static RecordAdapterSignal *recorderSignal;
    static bool isBackupRecorder;
    static double s_timeScale;
};
