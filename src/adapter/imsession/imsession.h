#pragma once

#include <QObject>

// The in-class session interface; the one session lives in imSession.
class ImSession : public QObject
{
public:
    static inline ImSession *imSession = nullptr;
};
