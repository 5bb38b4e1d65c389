#pragma once

#include "adapter/captureadapter.h"

#include <vekmediasdk.h>

#include <QString>

class QxStreamContext;

/*
 * The common part of the maker engine's publishers. Only what the stream
 * context asks of a capture exists in this build, and it does nothing yet:
 * no capture object is made and nothing is published.
 */
class QxCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT

public:
    explicit QxCaptureAdapter(QxStreamContext *context);
    ~QxCaptureAdapter() override;

    void addPublishUrl(const QString &) override {}
    void removePublishUrl(const QString &) override {}
    void clearPublishUrl() override {}
    void setSendStreamEnabled(bool) override {}
    bool hasPublishUrl(const QString &) override { return false; }
    void stop() override {}
    bool isStoped() override { return m_stopped; }
    void close() override {}
    void takeSnapShot() override {}

    QString publishUrl() const { return QString(); }
    int getCaptureVolume() { return 0; }
    const VekMediaSdk::CaptureMediaStatistics &getCaptureMediaStatistics() { return m_statistics; }
    bool getMicrophoneMute() const { return false; }
    void setMicrophoneMute(bool) {}
    void setVideoOutputCallback(VekMediaSdk::IMediaCallBack *) {}

protected:
    QxStreamContext *m_context;

private:
    VekMediaSdk::CaptureMediaStatistics m_statistics{};
};
