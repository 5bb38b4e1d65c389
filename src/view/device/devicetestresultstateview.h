#pragma once

#include "controller/devicecontroller.h"
#include "deviceteststateview.h"

class QBoxLayout;
class QLabel;
class QListWidget;

/*
 * The device of the step failed or is missing: what the user will miss in
 * class, how to mend it (lines of the kind's solution file), and where to
 * find help. A view for a missing device watches for one to appear.
 */
class DeviceTestExceptionStateView : public DeviceTestStateView
{
    Q_OBJECT

public:
    DeviceTestExceptionStateView(StepDeviceTestDialog *dialog, StreamDeviceType type);

    void setupCoreView() override;
    void testByAssistant() override {}

    QString negativeEffectText() const;
    QStringList solutions() const;

    // The entries of a solution file: separated by an asterisk at a line's
    // end, read up to a NUL byte, empty entries dropped. None for a missing
    // or unreadable file.
    static QStringList readSolutions(const QString &path);
    // The kind's solution file in the resource folder, in the language of
    // the context.
    static QString solutionFilePath(StreamDeviceType type);

protected Q_SLOTS:
    void
    onDeviceStateChanged(StreamDeviceType type, const QString &id, StreamDeviceWorkingState state);

private:
    bool hasDevices() const;

    StreamDeviceType m_type;
    QLabel *m_hintIcon = nullptr;
    QLabel *m_negativeEffectLabel = nullptr;
    QListWidget *m_solutionList = nullptr;
};

class CameraTestExceptionStateView : public DeviceTestExceptionStateView
{
    Q_OBJECT

public:
    explicit CameraTestExceptionStateView(StepDeviceTestDialog *dialog)
        : DeviceTestExceptionStateView(dialog, StreamDeviceType_Camera)
    {}
};

class MicrophoneTestExceptionStateView : public DeviceTestExceptionStateView
{
    Q_OBJECT

public:
    explicit MicrophoneTestExceptionStateView(StepDeviceTestDialog *dialog)
        : DeviceTestExceptionStateView(dialog, StreamDeviceType_Microphone)
    {}
};

class SpeakerTestExceptionStateView : public DeviceTestExceptionStateView
{
    Q_OBJECT

public:
    explicit SpeakerTestExceptionStateView(StepDeviceTestDialog *dialog)
        : DeviceTestExceptionStateView(dialog, StreamDeviceType_Speaker)
    {}
};

/*
 * The device of the step is muted: who muted it, and to a teacher or the
 * checking assistant a button to unmute it.
 */
class DeviceTestMutedStateView : public DeviceTestStateView
{
    Q_OBJECT

public:
    explicit DeviceTestMutedStateView(StepDeviceTestDialog *dialog);

    void setupCoreView() override;
    void testByAssistant() override {}

    QString hintText() const;

private Q_SLOTS:
    void unmuteDevice();

private:
    QLabel *m_hintLabel = nullptr;
};

// The device of the step passed: its large OK picture and one line.
class DeviceTestSimpleOkStateView : public DeviceTestStateView
{
    Q_OBJECT

public:
    explicit DeviceTestSimpleOkStateView(StepDeviceTestDialog *dialog);

    void setupCoreView() override;
    void testByAssistant() override {}

    QString text() const;

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
};

/*
 * The summary after the last step: one row per tested device in the order
 * speaker, microphone, camera, and a prompt to retest when one had a
 * problem.
 */
class DeviceTestFinishedStateView : public DeviceTestStateView
{
    Q_OBJECT

public:
    explicit DeviceTestFinishedStateView(StepDeviceTestDialog *dialog);

    void setupCoreView() override;
    void testByAssistant() override {}

    // The text key of a result; empty for none or an unknown value.
    static QString mapDeviceTestResultStringKey(int result);

private:
    struct StateSummaryView
    {
        QLabel *iconLabel = nullptr;
        QLabel *nameLabel = nullptr;
        QLabel *stateLabel = nullptr;
        QBoxLayout *layout = nullptr;
    };

    StateSummaryView createDeviceStateSummaryView();
    // Fills a row; true when a retest is advised: the result is not OK and
    // the device is not muted (a muted device shows "Muted").
    bool summarize(const StateSummaryView &row, const QString &nameKey, int result, bool muted);
};
