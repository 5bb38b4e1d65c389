#pragma once

#include "adapter/recorderadapter/recordadapter.h"

/*
 * The private recording's adapter, driving the TRTC recorder program. Not
 * built yet beyond what choosing a recorder needs: every operation does
 * nothing, so a class that chose it is not recorded.
 */
class TrtcRecordAdapter : public RecordAdapter
{
    Q_OBJECT

public:
    bool initialize() override { return false; }
    void uninitialize() override {}
    void config(const QHash<QString, QString> &) override {}
    void startRecord(const QString &, bool) override {}
    void stopRecord(bool) override {}
    bool isRecroding() override { return false; }
    bool isRecorderStart() override { return false; }
    void enableMicRecord(bool) override {}
    void targetWindowResized() override {}

    // The recorder program is present. Its launch credentials are not read
    // yet.
    static bool isReadyToStart();
    // "<resources>/trtcrecorder.app/Contents/MacOS/trtcrecorder".
    static QString getRecorderPath();
};
