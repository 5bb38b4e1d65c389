#include <QObject>
class Dummy : public QObject { Q_OBJECT };
#include <QtTest>
QTEST_MAIN(Dummy)
#include "tst_exercisesmanager.moc"
