#pragma once

#include <QObject>
#include <QString>

/*
 * Chooses and drives the media engine of the class. One instance, held in
 * manager and created by its first user.
 */
class StreamContextManager : public QObject
{
    Q_OBJECT

public:
    static inline StreamContextManager *manager = nullptr;

    QString currentStreamService;

public slots:
    void uninitializeStreamContext();
};
