#pragma once

#include "adapter/docadapter/avdocadapter.h"

class AudioDocAdapter : public AVDocAdapter
{
    Q_OBJECT

public:
    AudioDocAdapter(const QString &docId, QWidget *host)
        : AVDocAdapter(docId, host, DocType::Audio)
    {}
};
