#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "uisupport.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"

#include <QtTest>

#include <memory>

using EnginesTeacherBoard = TeacherBoardProbe<>;

class tst_TeacherClassBoardEngines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void engineForAStudent_data();
    void engineForAStudent();
    void oldClientTip_data();
    void oldClientTip();

private:
    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    EnginesTeacherBoard *m_board = nullptr;
};

void tst_TeacherClassBoardEngines::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_TeacherClassBoardEngines::init()
{
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new EnginesTeacherBoard(m_window.get());
}

void tst_TeacherClassBoardEngines::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
}

void tst_TeacherClassBoardEngines::engineForAStudent_data()
{
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QString>("supported");
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("passedThrough");

    QTest::newRow("no list") << "zego"
                             << ""
                             << "trtc"
                             << "zego" << false;
    QTest::newRow("teacher's engine listed") << "zego"
                                             << "trtc;zego"
                                             << "trtc"
                                             << "zego" << false;
    QTest::newRow("teacher's engine as a substring") << "rtc"
                                                     << "trtc"
                                                     << "trtc"
                                                     << "rtc" << false;
    QTest::newRow("unknown student engine") << "zego"
                                            << "agx"
                                            << "agx"
                                            << "agx" << true;
    QTest::newRow("first known entry") << "zego"
                                       << ";agx;qx;trtc"
                                       << "trtc"
                                       << "qx" << false;
    QTest::newRow("empty student engine counts as known") << "zego"
                                                          << "trtc"
                                                          << ""
                                                          << "trtc" << false;
    QTest::newRow("nothing in common") << "zego"
                                       << "agx;bbx"
                                       << "trtc"
                                       << "" << false;
}

void tst_TeacherClassBoardEngines::engineForAStudent()
{
    QFETCH(QString, teacher);
    QFETCH(QString, supported);
    QFETCH(QString, student);
    QFETCH(QString, chosen);
    QFETCH(bool, passedThrough);
    m_context->streamService = teacher;
    LogCapture logs;

    QCOMPARE(m_board->evaluateStreamService(supported, student), chosen);
    QCOMPARE(logs.contains(QStringLiteral("unknown engine passed through")), passedThrough);
}

void tst_TeacherClassBoardEngines::oldClientTip_data()
{
    QTest::addColumn<QString>("clientType");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("institution");
    QTest::addColumn<bool>("tip");

    QTest::newRow("windows, version 2") << "windows" << 2 << 0 << false;
    QTest::newRow("windows, version 1") << "windows" << 1 << 0 << true;
    QTest::newRow("mac without version") << "mac" << 0 << 0 << true;
    QTest::newRow("web client without version") << "web" << 0 << 0 << false;
    QTest::newRow("mobile client, version 1") << "ios" << 1 << 0 << false;
    QTest::newRow("lightweight class") << "mac" << 0 << 7 << false;
}

void tst_TeacherClassBoardEngines::oldClientTip()
{
    QFETCH(QString, clientType);
    QFETCH(int, version);
    QFETCH(int, institution);
    QFETCH(bool, tip);
    m_context->currentClass->institutionId = institution;
    const QString text = QStringLiteral(
            "Sam's client version is too low; please have the student download the new version "
            "from the download page");

    m_board->judgeStudentIsOldVersionAndMakeTip(QStringLiteral("Sam"), clientType, version);
    QCOMPARE(ToastTipManager::instance()->isToastHasDisplay(text), tip);
}

QTEST_MAIN(tst_TeacherClassBoardEngines)
#include "tst_teacherclassboardengines.moc"
