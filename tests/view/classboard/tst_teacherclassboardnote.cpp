#include "adapter/imsession/defaultonlinedocsession.h"
#include "adapter/imsession/imsessiontoolbase.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/note_board/teachernoteboardpanel.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

using NoteBoard = TeacherBoardProbe<>;

const QSize kBoardSize(1366, 768);

} // namespace

/*
 * The teacher's note board beside the courseware: opening and closing it,
 * and the two note commands that keep the students' note areas in step, as
 * the document session sends them through a recording in-class session.
 */
class tst_TeacherClassBoardNote : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noteButtonTogglesTheNoteArea();
    void closeButtonClosesTheNoteArea();
    void closingAloneBuildsNoNoteBoard();
    void nothingGoesOutBeforeTheClassRuns();
    void noteCommandsCarryTheLayout();
    void askingUserGetsTheNoteState();
    void noteModuleLeavesAndComesBackWithTheRoom();

private:
    void setStatus(int status);
    NoteBoard *setUpBoard();
    // The raw note commands sent, as (command text, target).
    QList<QPair<QString, QString>> sentNoteCommands(const QString &cmd) const;

    std::unique_ptr<RecordingDocSessions> m_sessions;
    BoardWindow m_boardWindow;
    QPointer<NoteBoard> m_board;
};

void tst_TeacherClassBoardNote::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_sessions = std::make_unique<RecordingDocSessions>();
}

void tst_TeacherClassBoardNote::cleanupTestCase()
{
    m_sessions.reset();
}

void tst_TeacherClassBoardNote::init()
{
    m_boardWindow.open(kBoardSize);
    m_boardWindow.enterRunningClass(QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    m_boardWindow.context->appMode = AppMode1vsN;
    m_sessions->im.messages.clear();
}

void tst_TeacherClassBoardNote::cleanup()
{
    m_boardWindow.close(m_board);
}

void tst_TeacherClassBoardNote::setStatus(int status)
{
    m_boardWindow.context->currentClass->status = status;
}

NoteBoard *tst_TeacherClassBoardNote::setUpBoard()
{
    m_board = m_boardWindow.addBoardOnSlides<NoteBoard>(kBoardSize);
    m_boardWindow.window->show();
    return m_board;
}

QList<QPair<QString, QString>> tst_TeacherClassBoardNote::sentNoteCommands(const QString &cmd) const
{
    // The command object as it stands inside its envelope.
    static const QRegularExpression inEnvelope(
            QStringLiteral(R"(^\{"api":"onlineDoc", "command": (.*), "version": "1\.0"\}$)"));
    QList<QPair<QString, QString>> found;
    for (const LoopbackImSession::Message &sent : m_sessions->im.messages) {
        const QRegularExpressionMatch match = inEnvelope.match(sent.message);
        if (!match.hasMatch())
            continue;
        const QString command = match.captured(1);
        if (QJsonDocument::fromJson(command.toUtf8()).object().value("cmd") == cmd)
            found << qMakePair(command, sent.target);
    }
    return found;
}

void tst_TeacherClassBoardNote::noteButtonTogglesTheNoteArea()
{
    NoteBoard *board = setUpBoard();
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_changeNoteBoardMode(true);
    auto *panel = qobject_cast<TeacherNoteBoardPanel *>(board->noteBoard()->panel());
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QVERIFY(board->noteBoard()->areaShown());
    // Beside the courseware, as tall as it.
    QCOMPARE(panel->height(), board->m_coreSlideFrameHeight);
    // After the courseware in the content row. (Its width is a third of the
    // room beside the 50 px tool bar, more than this board's 1024 px
    // courseware leaves: the two overlap here.)
    QTRY_VERIFY(panel->geometry().left() > board->m_slideFrame->geometry().left());
    QVERIFY(board->m_contentHLayout->indexOf(panel)
            > board->m_contentHLayout->indexOf(board->m_slideFrame));

    // The dock's button pressed again closes it.
    Q_EMIT hub->signal_changeNoteBoardMode(true);
    QVERIFY(!panel->isVisible());
    QVERIFY(!board->noteBoard()->areaShown());
    // And opens it again; the board keeps its one note board.
    Q_EMIT hub->signal_changeNoteBoardMode(true);
    QCOMPARE(board->noteBoard()->panel(), panel);
    QVERIFY(panel->isVisible());
}

void tst_TeacherClassBoardNote::closeButtonClosesTheNoteArea()
{
    NoteBoard *board = setUpBoard();
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    auto *close = board->noteBoard()->panel()->findChild<QPushButton *>("closeButton");
    QVERIFY(close && close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!board->noteBoard()->panel()->isVisible());
    QVERIFY(!board->noteBoard()->areaShown());
}

void tst_TeacherClassBoardNote::closingAloneBuildsNoNoteBoard()
{
    NoteBoard *board = setUpBoard();
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(false);
    QVERIFY(!board->noteBoard()->panel());
    QVERIFY(m_sessions->im.messages.isEmpty());
}

void tst_TeacherClassBoardNote::nothingGoesOutBeforeTheClassRuns()
{
    setStatus(1);
    NoteBoard *board = setUpBoard();
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    QVERIFY(board->noteBoard()->panel()->isVisible());
    QVERIFY(sentNoteCommands("syncNoteMode").isEmpty());
    QVERIFY(sentNoteCommands("syncNotePos").isEmpty());

    // The class starts: everyone gets the note's mode and place.
    setStatus(2);
    board->slot_syncNote();
    QCOMPARE(sentNoteCommands("syncNoteMode").size(), 1);
    QCOMPARE(sentNoteCommands("syncNotePos").size(), 1);
    QCOMPARE(sentNoteCommands("syncNoteMode").first().second, QString());
}

void tst_TeacherClassBoardNote::noteCommandsCarryTheLayout()
{
    NoteBoard *board = setUpBoard();
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    const NoteBoardPanel *panel = board->noteBoard()->panel();
    const QWidget *slide = board->m_slideFrame;

    const auto modes = sentNoteCommands("syncNoteMode");
    QCOMPARE(modes.size(), 1);
    const QString mode = modes.first().first;
    // Numbers as quoted decimals, the version a bare number.
    const auto quoted = [&mode](const char *key, int value) {
        return mode.contains(QStringLiteral(R"("%1": "%2")").arg(key).arg(value));
    };
    QVERIFY2(mode.contains(R"("docID": "note_c1_me_01")"), qPrintable(mode));
    QVERIFY2(mode.contains(R"("mode": "2")"), qPrintable(mode));
    QVERIFY2(quoted("pw", panel->width()), qPrintable(mode));
    QVERIFY2(quoted("ph", panel->height()), qPrintable(mode));
    QVERIFY2(quoted("pcw", panel->getCanvasWidth()), qPrintable(mode));
    QVERIFY2(quoted("pch", panel->getCanvasHeight()), qPrintable(mode));
    QVERIFY2(quoted("cw", kBoardSize.width()), qPrintable(mode));
    QVERIFY2(quoted("ch", kBoardSize.height()), qPrintable(mode));
    QVERIFY2(quoted("p_w", slide->width() + panel->width()), qPrintable(mode));
    QVERIFY2(quoted("sdw", slide->width()), qPrintable(mode));
    QVERIFY2(quoted("sdh", slide->height()), qPrintable(mode));
    QVERIFY2(mode.endsWith(R"("version":1.0})"), qPrintable(mode));
    // A canvas of twenty screens below the header.
    QCOMPARE(panel->getCanvasHeight(), 20 * (panel->height() - panel->getHeaderFrameHeight()));

    const auto positions = sentNoteCommands("syncNotePos");
    QCOMPARE(positions.size(), 1);
    const QString position = positions.first().first;
    const QRect rect = panel->getNoteBoardRect();
    const auto bare = [&position](const char *key, int value) {
        return position.contains(QStringLiteral(R"("%1": %2,)").arg(key).arg(value));
    };
    QVERIFY2(bare("x", rect.x()) && bare("y", rect.y()), qPrintable(position));
    QVERIFY2(bare("w", rect.width()) && bare("h", rect.height()), qPrintable(position));
    QVERIFY2(bare("contentw", slide->width()), qPrintable(position));
    QVERIFY2(bare("scroll_y_offset", 0), qPrintable(position));
    QVERIFY2(position.endsWith(R"("version":1.0})"), qPrintable(position));

    // Closing tells the students too.
    m_sessions->im.messages.clear();
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(false);
    QVERIFY(sentNoteCommands("syncNoteMode").first().first.contains(R"("mode": "1")"));
}

void tst_TeacherClassBoardNote::askingUserGetsTheNoteState()
{
    setUpBoard();
    ImSessionToolBase *module = m_sessions->im.modules.value("noteBoard");
    QVERIFY(!module);
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(false);
    module = m_sessions->im.modules.value("noteBoard");
    QVERIFY(module);
    m_sessions->im.messages.clear();

    // A user asking for the class state gets the closed note's state alone.
    module->onRecvSyncStateRequest("s9");
    QTRY_COMPARE(sentNoteCommands("syncNotePos").size(), 1);
    const auto modes = sentNoteCommands("syncNoteMode");
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.first().second, QStringLiteral("s9"));
    QVERIFY(modes.first().first.contains(R"("mode": "1")"));
    QCOMPARE(sentNoteCommands("syncNotePos").first().second, QStringLiteral("s9"));
}

void tst_TeacherClassBoardNote::noteModuleLeavesAndComesBackWithTheRoom()
{
    NoteBoard *board = setUpBoard();
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    ImSessionToolBase *module = m_sessions->im.modules.value("noteBoard");
    QVERIFY(module);

    // Leaving the room takes the note board's module from the session; the
    // next class's room registers the same module again.
    board->unRegisteImSession();
    QVERIFY(!m_sessions->im.modules.contains("noteBoard"));
    board->registeImSession();
    QCOMPARE(m_sessions->im.modules.value("noteBoard"), module);
}

QTEST_MAIN(tst_TeacherClassBoardNote)
#include "tst_teacherclassboardnote.moc"
