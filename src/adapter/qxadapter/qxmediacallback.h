#pragma once

#include <vekmediasdk.h>

#include <QObject>

/*
 * Receives the raw frames a capture object hands out. Not built yet: it
 * keeps no frame, so lockData() never hands out pixels.
 */
class QxMediaCallback : public QObject, public VekMediaSdk::IMediaCallBack
{
    Q_OBJECT

public:
    explicit QxMediaCallback(MediaType mediaType, QObject *parent = nullptr);

    void OnMediaCallBack(MediaFrame, void *) override {}
    void lockData(char **, int, int) {}
    void unlockData() {}

signals:
    void signal_dataOutput(int width, int height);

private:
    const MediaType m_mediaType;
};
