#include "clientcontext.h"
#include "docmanager/mutidocmanager.h"
#include "model/classentry.h"

#include <QCryptographicHash>
#include <QtTest>

class tst_MutiDocManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newWhiteboardGivesEveryoneTheSameId();
    void classicWhiteboardGivesAFreshIdEachTime();

private:
    ClientContext *m_context = nullptr;
};

void tst_MutiDocManager::init()
{
    m_context = new ClientContext;
    ClientContext::clientContext = m_context;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context);
}

void tst_MutiDocManager::cleanup()
{
    ClientContext::clientContext = nullptr;
    delete m_context;
}

void tst_MutiDocManager::newWhiteboardGivesEveryoneTheSameId()
{
    m_context->setParameter(QStringLiteral("newScribble"), QStringLiteral("True"));
    const QString id = MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank");
    QCOMPARE(
            id,
            QString::fromLatin1(
                    QCryptographicHash::hash("default.blank_c1", QCryptographicHash::Md5).toHex()));
    // The type takes no part; the class does.
    QCOMPARE(MutiDocManager::makeDocID(DocType::PPT, "default.blank"), id);
    m_context->currentClass->id = QStringLiteral("c2");
    QVERIFY(MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank") != id);
}

void tst_MutiDocManager::classicWhiteboardGivesAFreshIdEachTime()
{
    const QString first = MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank");
    const QString second = MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank");
    QCOMPARE(first.size(), 32);
    QVERIFY(first != second);
}

QTEST_GUILESS_MAIN(tst_MutiDocManager)
#include "tst_mutidocmanager.moc"
