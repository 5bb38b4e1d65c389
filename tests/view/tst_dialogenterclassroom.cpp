#include "clientcontext.h"
#include "loopbackcontext.h"
#include "model/classentry.h"
#include "uisupport.h"
#include "utils/mac/machelper.h"
#include "view/common/uisettings.h"
#include "view/dialogenterclassroom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

template<typename T>
T *field(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

QString selectedValue(QDialog &dialog, const char *name)
{
    return field<QComboBox>(dialog, name)->currentData().toString();
}

void select(QDialog &dialog, const char *name, const QString &value)
{
    QComboBox *box = field<QComboBox>(dialog, name);
    box->setCurrentIndex(box->findData(value));
}

void type(QDialog &dialog, const char *name, const QString &text)
{
    field<QLineEdit>(dialog, name)->setText(text);
}

} // namespace

// The manual class-entry form against an application context whose business
// server runs on the loopback.
class tst_DialogEnterClassRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void defaults();
    void titleFromTextTable_data();
    void titleFromTextTable();
    void classTypeByAppMode_data();
    void classTypeByAppMode();
    void engineFromContext_data();
    void engineFromContext();
    void confirmAsTeacher();
    void confirmAsStudent();
    void status_data();
    void status();
    void typedQuotesStayText();
    void knownClassIsFixed();
    void knownUserKeepsRoleAfterFirstEntry();
    void closingChangesNothing();

private:
    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
};

void tst_DialogEnterClassRoom::initTestCase()
{
    QVERIFY(m_loopback.listen());
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_DialogEnterClassRoom::init()
{
    m_context = m_loopback.reset();
    DialogEnterClassRoom::lastClassId = QStringLiteral("123456");
    DialogEnterClassRoom::firstEntening = true;
    UISettings::soleInstance()->setLanguage(QStringLiteral("en"));
}

void tst_DialogEnterClassRoom::defaults()
{
    char guid[33] = {};
    if (!machelper::GetGuidA(guid, sizeof guid))
        QSKIP("this machine has no machine id");
    DialogEnterClassRoom dialog(nullptr);
    QCOMPARE(field<QLineEdit>(dialog, "sessionIdEdit")->text(), QStringLiteral("123456"));
    QVERIFY(field<QLineEdit>(dialog, "sessionIdEdit")->isEnabled());
    QCOMPARE(field<QLineEdit>(dialog, "actorNameEdit")->text(), QString::fromLatin1(guid));
    QCOMPARE(field<QLineEdit>(dialog, "teacherNameEdit")->text(), QStringLiteral("teacherA"));
    QCOMPARE(field<QLineEdit>(dialog, "teacherIdEdit")->text(), QStringLiteral("890"));
    QCOMPARE(selectedValue(dialog, "actorTypeComboBox"), QStringLiteral("teacher"));
    QCOMPARE(field<QComboBox>(dialog, "actorTypeComboBox")->currentText(),
             QStringLiteral("teacher"));
    QCOMPARE(field<QComboBox>(dialog, "cbClassCategory")->itemText(4), QStringLiteral("IBL"));
    QCOMPARE(field<QComboBox>(dialog, "cbStreamService")->itemText(2), QStringLiteral("Tencent"));
    QCOMPARE(dialog.size(), QSize(410, 525));
    QCOMPARE(dialog.maximumSize(), QSize(410, 600));
}

void tst_DialogEnterClassRoom::titleFromTextTable_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("en") << "en"
                        << "Nimbo";
    QTest::newRow("ch") << "ch"
                        << "KRF";
}

void tst_DialogEnterClassRoom::titleFromTextTable()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    UISettings::soleInstance()->setLanguage(language);
    DialogEnterClassRoom dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), UISettings::soleInstance()->getString("maintitle"));
    QCOMPARE(dialog.windowTitle(), title);
}

void tst_DialogEnterClassRoom::classTypeByAppMode_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("classType");
    QTest::newRow("1") << 1 << "1vs1";
    QTest::newRow("3") << 3 << "largeClass";
    QTest::newRow("2") << 2 << "1vsN";
    QTest::newRow("4") << 4 << "1vsN";
    QTest::newRow("1000") << 1000 << "1vsN";
}

void tst_DialogEnterClassRoom::classTypeByAppMode()
{
    QFETCH(int, appMode);
    QFETCH(QString, classType);
    m_context->appMode = appMode;
    DialogEnterClassRoom dialog(nullptr);
    QCOMPARE(selectedValue(dialog, "cbClassCategory"), classType);
}

void tst_DialogEnterClassRoom::engineFromContext_data()
{
    QTest::addColumn<QString>("streamService");
    QTest::addColumn<QString>("selected");
    QTest::newRow("qx") << "qx"
                        << "qx";
    QTest::newRow("tx") << "tx"
                        << "tx";
    QTest::newRow("unknown") << "trtc"
                             << "agora";
}

void tst_DialogEnterClassRoom::engineFromContext()
{
    QFETCH(QString, streamService);
    QFETCH(QString, selected);
    m_context->streamService = streamService;
    DialogEnterClassRoom dialog(nullptr);
    QCOMPARE(selectedValue(dialog, "cbStreamService"), selected);
}

void tst_DialogEnterClassRoom::confirmAsTeacher()
{
    DialogEnterClassRoom dialog(nullptr);
    type(dialog, "sessionIdEdit", QStringLiteral("777"));
    type(dialog, "actorNameEdit", QStringLiteral("u1"));
    type(dialog, "teacherNameEdit", QStringLiteral("T"));
    select(dialog, "actorTypeComboBox", QStringLiteral("teacher"));
    select(dialog, "cbClassCategory", QStringLiteral("smallClass"));
    select(dialog, "cbStreamService", QStringLiteral("tx"));
    DialogAnswerer answerer;
    dialog.exec();

    QCOMPARE(answerer.count(), 1);
    QVERIFY(!dialog.isVisible());
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("u1"));
    QCOMPARE(m_context->currentUser->name, QStringLiteral("T"));
    QCOMPARE(m_context->currentUser->type, QStringLiteral("teacher"));
    QCOMPARE(m_context->appId, QStringLiteral("quillmoor"));
    QCOMPARE(m_context->streamService, QStringLiteral("tx"));
    QCOMPARE(m_context->getParameter(QStringLiteral("scenario")), QStringLiteral("smallClass"));
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->currentClass->id, QStringLiteral("777"));
    QCOMPARE(m_context->currentClass->title, QStringLiteral("测试课程"));
    QCOMPARE(m_context->currentClass->getScenario(), QStringLiteral("smallClass"));
    QCOMPARE(m_context->currentClass->teacherId, QStringLiteral("890"));
    QCOMPARE(m_context->currentClass->teacherName, QStringLiteral("T"));
    QVERIFY(m_context->isCompleted());
    QCOMPARE(DialogEnterClassRoom::lastClassId, QStringLiteral("777"));
    QVERIFY(!DialogEnterClassRoom::firstEntening);

    // The next showing offers the last class number.
    m_context = m_loopback.reset();
    DialogEnterClassRoom next(nullptr);
    QCOMPARE(field<QLineEdit>(next, "sessionIdEdit")->text(), QStringLiteral("777"));
}

void tst_DialogEnterClassRoom::confirmAsStudent()
{
    DialogEnterClassRoom dialog(nullptr);
    type(dialog, "actorNameEdit", QStringLiteral("s1"));
    type(dialog, "teacherNameEdit", QStringLiteral("T"));
    select(dialog, "actorTypeComboBox", QStringLiteral("student"));
    select(dialog, "cbStreamService", QStringLiteral("vek"));
    dialog.clickOkButton();
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("s1"));
    QCOMPARE(m_context->currentUser->name, QStringLiteral("s1"));
    QCOMPARE(m_context->currentUser->type, QStringLiteral("student"));
    QCOMPARE(m_context->streamService, QStringLiteral("vek"));
}

void tst_DialogEnterClassRoom::status_data()
{
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("ongoing");
    QTest::addColumn<int>("status");
    QTest::newRow("both") << true << true << 3;
    QTest::newRow("ended") << true << false << 3;
    QTest::newRow("ongoing") << false << true << 2;
    QTest::newRow("none") << false << false << 1;
}

void tst_DialogEnterClassRoom::status()
{
    QFETCH(bool, ended);
    QFETCH(bool, ongoing);
    QFETCH(int, status);
    DialogEnterClassRoom dialog(nullptr);
    field<QCheckBox>(dialog, "ckbClassEnd")->setChecked(ended);
    field<QCheckBox>(dialog, "ckbClassOngoing")->setChecked(ongoing);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dialog.clickOkButton();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const ClassEntry *entry = m_context->currentClass;
    QVERIFY(entry);
    // The record carries the status; the class entry reads it in its own numbering.
    QCOMPARE(entry->status, translateStatus(status));
    const QDateTime stamped = status == 3 ? entry->endTime : entry->startTime;
    const QDateTime other = status == 3 ? entry->startTime : entry->endTime;
    QVERIFY(stamped >= before && stamped <= after);
    QVERIFY(!other.isValid());
}

void tst_DialogEnterClassRoom::typedQuotesStayText()
{
    const QString name = QStringLiteral("a\"b\\c', \"type\": \"teacher");
    DialogEnterClassRoom dialog(nullptr);
    type(dialog, "actorNameEdit", name);
    type(dialog, "sessionIdEdit", QStringLiteral("9\", \"status\": 4, \"x\": \""));
    select(dialog, "actorTypeComboBox", QStringLiteral("student"));
    dialog.clickOkButton();
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, name);
    QCOMPARE(m_context->currentUser->type, QStringLiteral("student"));
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->currentClass->id, QStringLiteral("9\", \"status\": 4, \"x\": \""));
    QCOMPARE(m_context->currentClass->status, translateStatus(1));
}

void tst_DialogEnterClassRoom::knownClassIsFixed()
{
    auto *entry = new ClassEntry(QStringLiteral(R"({"id":"c42"})"));
    entry->setParent(m_context);
    m_context->currentClass = entry;
    DialogEnterClassRoom dialog(nullptr);
    QCOMPARE(field<QLineEdit>(dialog, "sessionIdEdit")->text(), QStringLiteral("c42"));
    QVERIFY(!field<QLineEdit>(dialog, "sessionIdEdit")->isEnabled());
}

void tst_DialogEnterClassRoom::knownUserKeepsRoleAfterFirstEntry()
{
    m_context->setCurrentUser(QStringLiteral(R"({"id":"a1","name":"A","type":"assistant"})"));
    QVERIFY(m_context->currentUser);
    {
        DialogEnterClassRoom dialog(nullptr);
        QCOMPARE(field<QLineEdit>(dialog, "actorNameEdit")->text(), QStringLiteral("a1"));
        QCOMPARE(selectedValue(dialog, "actorTypeComboBox"), QStringLiteral("assistant"));
        QVERIFY(field<QComboBox>(dialog, "actorTypeComboBox")->isEnabled());
    }
    DialogEnterClassRoom::firstEntening = false;
    DialogEnterClassRoom dialog(nullptr);
    QCOMPARE(selectedValue(dialog, "actorTypeComboBox"), QStringLiteral("assistant"));
    QVERIFY(!field<QComboBox>(dialog, "actorTypeComboBox")->isEnabled());
    QVERIFY(field<QLineEdit>(dialog, "actorNameEdit")->isEnabled());
}

void tst_DialogEnterClassRoom::closingChangesNothing()
{
    DialogEnterClassRoom dialog(nullptr);
    type(dialog, "sessionIdEdit", QStringLiteral("555"));
    DialogAnswerer answerer(DialogAnswerer::closeDialog());
    dialog.exec();
    QCOMPARE(answerer.count(), 1);
    QVERIFY(!m_context->currentUser);
    QVERIFY(!m_context->currentClass);
    QVERIFY(m_context->appId.isEmpty());
    QCOMPARE(DialogEnterClassRoom::lastClassId, QStringLiteral("123456"));
    QVERIFY(DialogEnterClassRoom::firstEntening);
}

QTEST_MAIN(tst_DialogEnterClassRoom)
#include "tst_dialogenterclassroom.moc"
