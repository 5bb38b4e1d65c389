#pragma once

#include <QObject>
#include <QString>

// The playback lines of a large class.
class LargeClassLineManager : public QObject
{
public:
    using QObject::QObject;
    ~LargeClassLineManager() override
    {
        if (soleInstance == this)
            soleInstance = nullptr;
    }

    static inline LargeClassLineManager *soleInstance = nullptr;

    void parseBackupLines(const QString &) {}
};
