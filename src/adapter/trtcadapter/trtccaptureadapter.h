#pragma once

#include "adapter/captureadapter.h"

#include <trtccloud.h>

#include <QSize>
#include <QString>

class TRtcStreamContext;

/*
 * The common base of the TRTC engine's local publishers (camera and
 * screen): follows the stream session's send switch, names the stream it
 * publishes, and maps a picture size to one of the kit's fixed encoder
 * resolutions. The kit publishes under the user's own id, so there are no
 * publish ids to keep. The engine owns its adapters. GUI thread only.
 */
class TRtcCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT

public:
    explicit TRtcCaptureAdapter(TRtcStreamContext *context);
    ~TRtcCaptureAdapter() override;

    void addPublishUrl(const QString &) override {}
    void removePublishUrl(const QString &) override {}
    void clearPublishUrl() override {}
    void setSendStreamEnabled(bool enable) override { enableSendStream(enable); }
    bool hasPublishUrl(const QString &) override { return false; }
    // What the class knows the stream by, as the kit publishes it anyway.
    QString publishStreamId() const override { return getPublishUrl(); }
    bool isStoped() override { return m_stopped; }
    void close() override { stop(); }
    // The picture arrives later as StreamContextSignal::signal_snapshot().
    void takeSnapShot() override;
    // Back to a fresh adapter's settings, sending off; only while stopped.
    void reset() override;

    // The id the class publishes this stream under; empty without a class.
    Q_INVOKABLE QString getPublishUrl() const;

    // A size scaled down to the encoded height when it is more than a tenth
    // taller, then cut to even sides.
    QSize normalizeEncodedResolution(const QSize &size) const;
    // The kit's encoder resolution for a size: the 4:3 family or the 16:9
    // one.
    trtc::TRTCVideoResolution getTRTCVideoResolution(const QSize &size, bool fourByThree) const;

public slots:
    virtual void enableSendStream(bool enable) = 0;

protected:
    // The engine's kit object; null once the kit is gone.
    trtc::ITRTCCloud *kit() const;
    // Stores a changed send switch; the kit to tell of it when the adapter
    // runs, else null.
    trtc::ITRTCCloud *storeSendSwitch(bool enable);
    // The publish state holder of this stream hears of a start or a stop.
    void reportPublish(bool started) const;

    TRtcStreamContext *m_context = nullptr;
};
