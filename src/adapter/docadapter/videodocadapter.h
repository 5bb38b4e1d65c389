#pragma once

#include "adapter/docadapter/avdocadapter.h"

class VideoDocAdapter : public AVDocAdapter
{
    Q_OBJECT

public:
    VideoDocAdapter(const QString &docId, QWidget *host)
        : AVDocAdapter(docId, host, DocType::Video)
    {}
};
