#pragma once

#include <QObject>
#include <QString>

/*
 * The platform's updater behind the update manager. The base does nothing;
 * its isUpdatIng() answers true. GUI thread.
 */
class Upgrade : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    virtual void chechupdate() {}
    virtual void startUpgrade(QString) {}
    virtual bool isUpdatIng() { return true; }
    virtual void updateOrvane() {}
};
