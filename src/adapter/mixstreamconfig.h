#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

// One published stream drawn into a mixed stream.
struct MixStreamInput
{
    QString streamID;
    // The input's rectangle on the output canvas in pixels: bottom is top
    // plus height, right is left plus width.
    struct
    {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
    } layout;
    // The engine's content control for this input, passed on unchanged.
    int nContentControl = 0;
};

/*
 * A request for one mixed stream: several published streams laid out on one
 * canvas by the engine's media service. An empty input list stops the mix
 * named by outputTarget, bOutputIsUrl and nMixStreamIndex.
 */
struct MixStreamConfig
{
    // A stream id, or a publish URL when bOutputIsUrl is set.
    QString outputTarget;
    bool bOutputIsUrl = false;
    int nOutputFps = 0;
    int nOutputBitrate = 0; // bits per second
    int nOutputWidth = 0;
    int nOutputHeight = 0;
    // In drawing order.
    QList<MixStreamInput> inputStreams;
    int nOutputBackgroundColor = 0;
    // Empty for none.
    QString outputBackgroundImage;
    // 1 the main mixed stream of the class, 2 the one for the web player.
    int nMixStreamIndex = 0;
};

// The stream a mix goes to, as the reports name it ("stream_id"): the path
// of a publish URL, or a plain stream id as it is.
inline QMap<QString, QString> mixReportParameters(const MixStreamConfig &config)
{
    return {{QStringLiteral("stream_id"), QUrl(config.outputTarget).path(QUrl::FullyDecoded)}};
}
