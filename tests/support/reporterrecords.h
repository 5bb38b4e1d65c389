#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

/*
 * The reporter program "CrashReporter" as the tests meet it: installed beside
 * the test program (where the client looks for it), and the records it keeps
 * under "<datapath>/crashreporter/".
 */
class ReporterRecords
{
public:
    struct Start
    {
        qint64 pid = 0;
        QString program;
        QStringList argv;
    };

    explicit ReporterRecords(const QString &dataPath);

    QList<Start> starts() const;
    QStringList frames() const;
    QList<QJsonObject> uploads() const;
    // Ends every recorded reporter that still runs the program it started as.
    void endReporters() const;

    // Copies the built program (CLASSDESK_CRASHREPORTER) beside the test
    // program and returns its path there.
    static QString installBesideTest();
    // The same into another program's folder.
    static QString installIn(const QString &folder);
    static bool isRunning(qint64 pid);
    // The value after a flag of the reporter's command line.
    static QString flagValue(const QStringList &argv, const QString &flag);

private:
    QStringList lines(const QString &fileName) const;

    QString m_dir;
};
