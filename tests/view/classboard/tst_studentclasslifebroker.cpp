#include "boardprobe.h"
#include "brokerclassroom.h"
#include "reportrecorder.h"

#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("900");

} // namespace

using BrokerStudentBoard = StudentBoardProbe<>;

/*
 * A student's board following a class over the real channel: this process is
 * the student's client with its board; the teacher's client runs in a process
 * of its own (the class peer program, with its own home), both logged in on a
 * real broker. The teacher acknowledges the student's join, starts the class,
 * leaves, comes back and ends it.
 */
class tst_StudentClassLifeBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void followsTheTeacherThroughTheClass();

private:
    bool startTeacher(ChannelPeer &teacher);
    QString maskText() const;

    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<QWidget> m_window;
    BrokerStudentBoard *m_board = nullptr;
    ChannelPeer &m_teacher = m_room.addPeer();
    ChannelPeer &m_teacherAgain = m_room.addPeer();
};

void tst_StudentClassLifeBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent}));
}

void tst_StudentClassLifeBroker::cleanupTestCase()
{
    m_room.stop([this] { m_window.reset(); });
}

bool tst_StudentClassLifeBroker::startTeacher(ChannelPeer &teacher)
{
    return m_room.startPeer(teacher, kTeacher, "teacher", {{"name", "Tess"}});
}

QString tst_StudentClassLifeBroker::maskText() const
{
    auto *label = m_board->findChild<QLabel *>(QStringLiteral("contentMaskLabel"));
    return label && !label->isHidden() && !label->parentWidget()->isHidden() ? label->text()
                                                                             : QString();
}

void tst_StudentClassLifeBroker::followsTheTeacherThroughTheClass()
{
    const UISettings *texts = UISettings::soleInstance();
    QVERIFY(startTeacher(m_teacher));

    // The student enters after the teacher: the teacher's acknowledgement of
    // the student's join tells the board the teacher is here.
    ClassClient &student = m_room.addClient(kStudent, "Sam", "student");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new StudentClassController; // the context deletes it
    ClassEntry &entry = student.classEntry();
    entry.roomId = kRoom;
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new BrokerStudentBoard(m_window.get());
    m_board->setup();
    m_board->resize(800, 600);
    m_window->show();
    ReportRecorder reports;
    QVERIFY(student.enter(kWaitMs));
    // The session's join brought the board into the class room.
    QCOMPARE(reports.arguments(QStringLiteral("AudioComeReporter::enterRoom")).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_teacherId, kTeacher, kWaitMs);
    // This client reads no class status from a server: the status is told.
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(&entry);
    QCOMPARE(maskText(), texts->getString("welcomeToClassRoom"));

    // The teacher starts the class: the content shows.
    m_teacher.command({{"op", "startClass"}});
    QTRY_COMPARE_WITH_TIMEOUT(entry.status, 2, kWaitMs);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("onGoing_teacherJoined"));
    QCOMPARE(maskText(), QString());

    // The teacher leaves the running class: the student waits behind a mask.
    m_teacher.command({{"op", "leave"}});
    QTRY_VERIFY_WITH_TIMEOUT(m_board->m_teacherId.isEmpty(), kWaitMs);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("teacherOutofClassRoom"));
    QCOMPARE(maskText(), texts->getString("teacherOutofClassRoom"));
    m_teacher.kill();

    // The teacher's client comes back: its join lifts the mask.
    QVERIFY(startTeacher(m_teacherAgain));
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_teacherId, kTeacher, kWaitMs);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("onGoing_teacherJoined"));
    QCOMPARE(maskText(), QString());

    // The teacher ends the class.
    m_teacherAgain.command({{"op", "endClass"}});
    QTRY_COMPARE_WITH_TIMEOUT(entry.status, 3, kWaitMs);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("classOver"));
    QCOMPARE(maskText(), texts->getString("classOver"));
}

QTEST_MAIN(tst_StudentClassLifeBroker)
#include "tst_studentclasslifebroker.moc"
