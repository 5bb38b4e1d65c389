// A whiteboard page: its background, and the strokes a teacher's page gets
// back from the real class-state store, drawn again into the drawing
// context of the class room page's board, over the real drawing engine
// (loaded from this test's Frameworks folder).
#include "logcapture.h"
#include "loopbackimsession.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/docadapter/whiteboardadapter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/usermanager.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/toasttipmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"

#include <QDataStream>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int kDelayMs = 100;
constexpr int kWaitMs = 15000;
const QString kUrl = QStringLiteral("1.blank");
const QString kDocId = QStringLiteral("board-doc");
const QString kRetryLine = QStringLiteral("WhiteBoardAdapter::recoverScribbleData: no drawing yet");

} // namespace

class tst_WhiteBoardAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void background_data();
    void background();
    void teacherReplaysOnceThenClears_data();
    void teacherReplaysOnceThenClears();
    void nothingReplayed_data();
    void nothingReplayed();
    void drawingComesLate_data();
    void drawingComesLate();

private:
    void enterAs(const char *type);
    ScribbleRoom *room() const;
    // A context of the board's room, bound and showing page 0.
    ScribbleContext *drawing(const QString &docId);
    // Strokes of page 0 in the engine's own format, drawn with the mouse.
    QByteArray drawnStrokes();
    void store(const QByteArray &strokes);
    QByteArray stored() const;
    // Until any replay attempt due by now has run.
    void waitPastTheDelay();

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QFrame> m_drawFrame;
    QList<ScribbleContext *> m_drawings;
};

void tst_WhiteBoardAdapter::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(UserStateStore::start());
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("T1"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
}

void tst_WhiteBoardAdapter::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
    UserStateStore::stop();
}

void tst_WhiteBoardAdapter::init()
{
    WhiteBoardAdapter::setRecoveryDelayMs(kDelayMs);
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    // No room service answers here: entry is the engine's callback below.
    m_context->setParameter(QStringLiteral("scribbleport"), QStringLiteral("1"));
    m_context->currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_id":"T1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
    // The store of a teacher's class, open for every row: the adapter
    // itself must tell who may replay.
    serializationCenter *store = getSerializationCenter();
    store->setIsTeacher(true);
    store->setClassId(QStringLiteral("0"), m_context->currentClass->getClassId());
    // The documents' records, which their strokes belong to.
    store->setDocSnapShot(QByteArray("thumbnail"),
                          QString(),
                          kUrl,
                          m_context->currentClass->getClassId(),
                          QStringLiteral("0"));
    store->setDocPageId(kUrl, QStringLiteral("7"));
    m_drawFrame = std::make_unique<QFrame>();
    m_drawFrame->resize(400, 300);
    m_drawFrame->show();
}

void tst_WhiteBoardAdapter::cleanup()
{
    m_drawings.clear();
    if (m_window) {
        ToastTipManager::instance()->uninit();
        m_window.reset();
    }
    MainViewsCenter::uninitialize();
    m_drawFrame.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_WhiteBoardAdapter::enterAs(const char *type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"T1","name":"Tess","type":"%1"})").arg(type));
    m_context->appMode = 7;
    MainViewsCenter::initialize();
    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());
    m_window->resize(1280, 720);
    m_window->setupClassRoomPage();
    QVERIFY(room());
    QVERIFY(room()->initialize());
    room()->EnterRoom(Scribble::seatRole_Teacher,
                      QStringLiteral("c1"),
                      QStringLiteral("1001"),
                      Scribble::roomType_Other);
    room()->onEnterSuccess();
}

ScribbleRoom *tst_WhiteBoardAdapter::room() const
{
    const ClassRoomPage *page = m_window ? m_window->getClassRoomPage() : nullptr;
    const ClassBoard *board = page ? page->getClassBoard() : nullptr;
    return board ? board->getScribbleRoom() : nullptr;
}

ScribbleContext *tst_WhiteBoardAdapter::drawing(const QString &docId)
{
    ScribbleContext *context = room()->createOrGetContextByDocId(docId);
    if (!context)
        return nullptr;
    context->attachToDrawArea(m_drawFrame.get());
    context->setDrawArea(0, 0, 400, 300);
    context->ShowPage(0);
    m_drawings << context;
    return context;
}

QByteArray tst_WhiteBoardAdapter::drawnStrokes()
{
    ScribbleContext *source = drawing(QStringLiteral("source"));
    if (!source)
        return {};
    room()->EnableDraw(true);
    room()->setPenType(Scribble::PenType_Pen);
    room()->setPenWidth(8);
    QWidget *canvas = source->hostFrame()->findChild<QWidget *>();
    if (!canvas)
        return {};
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 150));
    for (int step = 1; step <= 10; ++step) {
        QMouseEvent move(
                QEvent::MouseMove, QPoint(20 + 36 * step, 150), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(380, 150));
    QByteArray strokes;
    QDataStream out(&strokes, QIODevice::WriteOnly);
    source->scribbleArea()->serializePage(out, 0);
    source->attachToDrawArea(nullptr);
    return source->haveStoke() ? strokes : QByteArray();
}

void tst_WhiteBoardAdapter::store(const QByteArray &strokes)
{
    // Written by the store's worker, and read back as the next run would:
    // the strokes of the class's current document.
    serializationCenter *store = getSerializationCenter();
    store->setCurrentDocInfo(kUrl, QString(), kDocId, QString());
    store->saveScribbleData(strokes, QStringLiteral("0"), kUrl);
    QSignalSpy loaded(store, &serializationCenter::signal_docinfo_read_finished);
    store->initDocInfoForClass(QStringLiteral("0"), m_context->currentClass->getClassId());
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(stored(), strokes);
}

QByteArray tst_WhiteBoardAdapter::stored() const
{
    return getSerializationCenter()->getSsvedScribbleData(QStringLiteral("0"), kUrl);
}

void tst_WhiteBoardAdapter::waitPastTheDelay()
{
    // Started after the adapter's timer and longer: due after it.
    bool due = false;
    QTimer::singleShot(2 * kDelayMs, this, [&due] { due = true; });
    QTRY_VERIFY_WITH_TIMEOUT(due, kWaitMs);
}

void tst_WhiteBoardAdapter::background_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("styleSheet");

    QTest::newRow("none") << ""
                          << "background:white;";
    QTest::newRow("given") << "#2a3b4c"
                           << "background:#2a3b4c;";
}

void tst_WhiteBoardAdapter::background()
{
    QFETCH(QString, parameter);
    QFETCH(QString, styleSheet);
    m_context->setParameter(QStringLiteral("whiteboardBackground"), parameter);
    WhiteBoardAdapter adapter(kDocId, m_drawFrame.get());
    QWidget *page = adapter.getView();
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), m_drawFrame.get());
    QCOMPARE(page->styleSheet(), styleSheet);
    QCOMPARE(adapter.getTypeId(), int(DocType::WhiteBoard));
    delete page;
    QVERIFY(!adapter.getView());
}

void tst_WhiteBoardAdapter::teacherReplaysOnceThenClears_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("before the class") << 1;
    QTest::newRow("in class") << 2;
}

void tst_WhiteBoardAdapter::teacherReplaysOnceThenClears()
{
    QFETCH(int, status);
    enterAs("teacher");
    m_context->currentClass->status = status;
    const QByteArray strokes = drawnStrokes();
    QVERIFY(!strokes.isEmpty());
    store(strokes);
    ScribbleContext *target = drawing(kDocId);
    QVERIFY(target);

    WhiteBoardAdapter adapter(kDocId, m_drawFrame.get());
    QVERIFY(adapter.openPresentation(kUrl));
    QCOMPARE(getSerializationCenter()->getDocLastPageId(kUrl), QStringLiteral("0"));
    // Later, not within the open.
    QVERIFY(!target->haveStoke());
    QCOMPARE(stored(), strokes);
    QTRY_VERIFY_WITH_TIMEOUT(target->haveStoke(), kWaitMs);
    QVERIFY(stored().isEmpty());

    // Once: strokes stored afterwards stay where they are.
    store(strokes);
    waitPastTheDelay();
    QCOMPARE(stored(), strokes);
}

void tst_WhiteBoardAdapter::nothingReplayed_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("strokes");
    QTest::addColumn<bool>("pageClosed");

    const QByteArray drawn("drawn"); // replaced by real strokes
    QTest::newRow("student") << "student" << 2 << drawn << false;
    QTest::newRow("class over") << "teacher" << 3 << drawn << false;
    QTest::newRow("page closed first") << "teacher" << 2 << drawn << true;
}

void tst_WhiteBoardAdapter::nothingReplayed()
{
    QFETCH(QString, user);
    QFETCH(int, status);
    QFETCH(QByteArray, strokes);
    QFETCH(bool, pageClosed);
    enterAs(qPrintable(user));
    if (strokes == "drawn")
        strokes = drawnStrokes();
    QVERIFY(!strokes.isEmpty());
    store(strokes);
    ScribbleContext *target = drawing(kDocId);
    QVERIFY(target);
    m_context->currentClass->status = status;

    LogCapture log;
    WhiteBoardAdapter adapter(kDocId, m_drawFrame.get());
    QVERIFY(adapter.openPresentation(kUrl));
    if (pageClosed)
        adapter.close();
    waitPastTheDelay();
    QVERIFY(!target->haveStoke());
    QCOMPARE(stored(), strokes);
    QCOMPARE(log.count(kRetryLine), 0);
    if (user == "student")
        QCOMPARE(getSerializationCenter()->getDocLastPageId(kUrl), QStringLiteral("7"));
}

void tst_WhiteBoardAdapter::drawingComesLate_data()
{
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("replayed");

    QTest::newRow("after two tries") << 2 << true;
    QTest::newRow("never in five") << 5 << false;
}

void tst_WhiteBoardAdapter::drawingComesLate()
{
    QFETCH(int, tries);
    QFETCH(bool, replayed);
    // Room enough between tries to make the drawing before the last.
    if (replayed)
        WhiteBoardAdapter::setRecoveryDelayMs(8 * kDelayMs);
    enterAs("teacher");
    const QByteArray strokes = drawnStrokes();
    store(strokes);
    LogCapture log;
    WhiteBoardAdapter adapter(kDocId, m_drawFrame.get());
    adapter.openPresentation(kUrl);
    QTRY_VERIFY_WITH_TIMEOUT(log.count(kRetryLine) >= tries, kWaitMs);
    if (!replayed) {
        // The sixth call finds the tries used up.
        waitPastTheDelay();
    }
    ScribbleContext *target = drawing(kDocId);
    if (replayed) {
        QTRY_VERIFY_WITH_TIMEOUT(target->haveStoke(), kWaitMs);
        QVERIFY(stored().isEmpty());
        QVERIFY(log.count(kRetryLine) < 5);
        return;
    }
    waitPastTheDelay();
    QVERIFY(!target->haveStoke());
    QCOMPARE(stored(), strokes);
    QCOMPARE(log.count(kRetryLine), 5);
}

QTEST_MAIN(tst_WhiteBoardAdapter)
#include "tst_whiteboardadapter.moc"
