// The whiteboard room over an engine library that lacks an entry point: the
// room stays uninitialised, the log line names what is missing and the report
// keeps its fixed text.
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "reportrecorder.h"
#include "scribble/windows/scribbleroom.h"

#include <QTest>

class tst_ScribbleRoomLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingEntryPointIsNamed();

private:
    LoopbackContext m_loopback;
};

void tst_ScribbleRoomLibrary::initTestCase()
{
    QVERIFY(m_loopback.listen());
}

void tst_ScribbleRoomLibrary::missingEntryPointIsNamed()
{
    m_loopback.reset()->setParameter(QStringLiteral("newScribble"), QStringLiteral("false"));
    ReportRecorder reports;
    LogCapture log;
    ScribbleRoom room;
    QVERIFY(!room.initialize());
    QVERIFY(!room.isInitialized());

    QVERIFY(log.contains(
            QStringLiteral("scribble-moudle-int-failed:get-func-failed (missing: DllInit in ")));
    QVERIFY(!log.contains(QStringLiteral("missing: DllCreateInstance")));
    const QList<QVariantList> errors = reports.arguments(QStringLiteral("ReportCommonLog::error"));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0),
             (QVariantList{QStringLiteral("scribble"),
                           QStringLiteral("3001"),
                           QStringLiteral("scribble-moudle-int-failed:get-func-failed"),
                           QString()}));
}

QTEST_MAIN(tst_ScribbleRoomLibrary)
#include "tst_scribbleroomlibrary.moc"
