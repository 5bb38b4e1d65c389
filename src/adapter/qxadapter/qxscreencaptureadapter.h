#pragma once

#include "qxcaptureadapter.h"

/*
 * The maker engine's screen publisher. Not built yet: it starts nothing.
 */
class QxScreenCaptureAdapter : public QxCaptureAdapter
{
    Q_OBJECT

public:
    explicit QxScreenCaptureAdapter(QxStreamContext *context);

    void start() override {}
};
