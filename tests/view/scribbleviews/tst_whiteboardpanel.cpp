// The whiteboard panel over the real drawing engine (loaded from this test's
// Frameworks folder): which document's drawing it holds and when, where the
// drawing goes, the rights, the scrolling it relays and the drawing over a
// shared screen.
#include "clientcontext.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "scrollingpage.h"
#include "view/pagecontrol/pagesscrollbar.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/slavewhiteboardpanel.h"
#include "view/scribbleviews/whiteboardoverlayframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// A tool bar that keeps which tool it was asked to choose.
class ToolBar : public ScribbleFrame
{
public:
    using ScribbleFrame::ScribbleFrame;
    void clickedBtn(const QString &name) override { clicked << name; }
    QStringList clicked;
};

QWheelEvent wheel(const QPoint &angleDelta)
{
    return QWheelEvent(QPointF(5, 5),
                       QPointF(5, 5),
                       QPoint(),
                       angleDelta,
                       Qt::NoButton,
                       Qt::NoModifier,
                       Qt::NoScrollPhase,
                       false);
}

} // namespace

class tst_WhiteBoardPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pendingDocumentShownOnEntry_data();
    void pendingDocumentShownOnEntry();
    void teacherDocumentWaitsForTheClass_data();
    void teacherDocumentWaitsForTheClass();
    void documentChanges();
    void paintRegion_data();
    void paintRegion();
    void rights_data();
    void rights();
    void scribbleModeLetsTheMouseThrough();
    void overlaySignals_data();
    void overlaySignals();
    void wheelAndKeysScrollLongDocuments_data();
    void wheelAndKeysScrollLongDocuments();
    void canvasOnlyGrows();
    void screenShare();
    void screenShareStopWithoutDocument();
    void documentChosenDuringAShareComesBackAfterIt();
    void removeAndReset();
    void slaveRecordsPagesNotShown();

private:
    // A teacher's room, initialised and entered; the panel holds it.
    QSharedPointer<ScribbleRoom> enterRoom();
    void setClassStatus(int status) { m_context->currentClass->status = status; }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_window;
    WhiteBoardPanel *m_panel = nullptr;
    QSharedPointer<ScribbleRoom> m_room;
};

void tst_WhiteBoardPanel::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    // No room service answers here: entry is the engine's callback below.
    m_context->setParameter(QStringLiteral("scribbleport"), QStringLiteral("1"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","teacher_id":"1001"})"));
    setClassStatus(2);
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_panel = new WhiteBoardPanel(m_window.get());
    m_panel->setGeometry(0, 0, 800, 600);
    m_window->show();
    m_room = QSharedPointer<ScribbleRoom>::create();
    m_panel->setScribbleRoom(m_room);
}

void tst_WhiteBoardPanel::cleanup()
{
    m_window.reset();
    m_room.reset();
    m_context.reset();
}

QSharedPointer<ScribbleRoom> tst_WhiteBoardPanel::enterRoom()
{
    if (!m_room->initialize())
        return nullptr;
    m_room->EnterRoom(Scribble::seatRole_Teacher,
                      QStringLiteral("c1"),
                      QStringLiteral("1001"),
                      Scribble::roomType_Other);
    m_room->onEnterSuccess();
    return m_room;
}

void tst_WhiteBoardPanel::pendingDocumentShownOnEntry_data()
{
    QTest::addColumn<bool>("lastEnabled");
    QTest::newRow("drawing was on") << true;
    QTest::newRow("drawing was off") << false;
}

void tst_WhiteBoardPanel::pendingDocumentShownOnEntry()
{
    QFETCH(bool, lastEnabled);
    m_panel->flipToSlideMode();
    m_panel->enableScribble(lastEnabled);
    QSignalSpy bound(m_panel, &WhiteBoardPanel::onScribbleCurrentDocIdChanged);
    m_panel->setCurrentDoc(QStringLiteral("d"), 1);
    m_panel->showPage(QStringLiteral("d"), 2);
    QCOMPARE(m_panel->pendingDocId(), QStringLiteral("d"));
    QCOMPARE(m_panel->pendingPage(), 2);
    QVERIFY(m_panel->getCurrentDisplayDocId().isEmpty());
    QCOMPARE(bound.count(), 0);

    QVERIFY(enterRoom());
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("d"));
    QCOMPARE(m_panel->currentPage(), 2);
    QVERIFY(m_panel->pendingDocId().isEmpty());
    QCOMPARE(bound.count(), 1);
    QCOMPARE(bound.first().first().toString(), QStringLiteral("d"));
    ScribbleContext *context = m_room->getContextByDocId(QStringLiteral("d"));
    QVERIFY(context);
    QCOMPARE(context->hostFrame()->parentWidget(), m_panel);
    QVERIFY(context->hostFrame()->isVisible());
}

void tst_WhiteBoardPanel::teacherDocumentWaitsForTheClass_data()
{
    QTest::addColumn<bool>("fromEngine");
    QTest::newRow("shown in the room") << true;
    QTest::newRow("document message") << false;
}

void tst_WhiteBoardPanel::teacherDocumentWaitsForTheClass()
{
    QFETCH(bool, fromEngine);
    QVERIFY(enterRoom());
    setClassStatus(1);
    if (fromEngine)
        Q_EMIT m_room->NotifyShowDoc(QStringLiteral("d"), 0);
    else
        m_panel->setCurrentDocOnRecvMsg(QStringLiteral("d"), 0);
    QVERIFY(m_panel->getCurrentDisplayDocId().isEmpty());
    QCOMPARE(m_panel->deferredDocId(), QStringLiteral("d"));
    // Enabling before the class runs shows nothing yet.
    m_panel->enableScribble(true);
    QVERIFY(m_panel->getCurrentDisplayDocId().isEmpty());

    setClassStatus(2);
    m_panel->enableScribble(true);
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("d"));
    QCOMPARE(m_panel->currentPage(), 0);
    QVERIFY(m_panel->deferredDocId().isEmpty());
    QVERIFY(m_room->getContextByDocId(QStringLiteral("d")));

    // While the class runs it follows at once.
    m_panel->setCurrentDocOnRecvMsg(QStringLiteral("e"), 3);
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("e"));
    QCOMPARE(m_panel->currentPage(), 3);
}

void tst_WhiteBoardPanel::documentChanges()
{
    QVERIFY(enterRoom());
    m_panel->resize(800, 600, QRect(0, 0, 800, 600));
    QSignalSpy bound(m_panel, &WhiteBoardPanel::onScribbleCurrentDocIdChanged);
    m_panel->setCurrentDoc(QStringLiteral("a"), 1);
    ScribbleContext *first = m_room->getContextByDocId(QStringLiteral("a"));
    QVERIFY(first && !first->hostFrame()->isHidden());

    m_panel->setCurrentDoc(QStringLiteral("b"), 1);
    QVERIFY(first->hostFrame()->isHidden());
    QVERIFY(!m_room->getContextByDocId(QStringLiteral("b"))->hostFrame()->isHidden());

    // The same document again is attached and announced again.
    m_panel->setCurrentDoc(QStringLiteral("b"), 1);
    QCOMPARE(bound.count(), 3);

    // Another document's page changes nothing.
    m_panel->showPage(QStringLiteral("a"), 4);
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("b"));
    QCOMPARE(m_panel->currentPage(), 1);
    m_panel->showPage(QStringLiteral("b"), 4);
    QCOMPARE(m_panel->currentPage(), 4);

    // A press on the panel binds the tool bar again; so does the switch back.
    m_panel->setScribbleMode(true);
    QTest::mousePress(m_panel, Qt::LeftButton, {}, QPoint(1, 1));
    m_panel->switchScribbleToWhiteboard();
    QCOMPARE(bound.count(), 5);
    QCOMPARE(bound.last().first().toString(), QStringLiteral("b"));
}

void tst_WhiteBoardPanel::paintRegion_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("placed");
    QTest::newRow("region") << QRect(10, 20, 640, 360) << true;
    QTest::newRow("empty") << QRect(0, 0, 0, 0) << false;
    QTest::newRow("null") << QRect() << false;
}

void tst_WhiteBoardPanel::paintRegion()
{
    QFETCH(QRect, region);
    QFETCH(bool, placed);
    QVERIFY(enterRoom());
    m_panel->resize(800, 600, region);
    QCOMPARE(m_panel->getPaintRegion(), region);
    m_panel->setCurrentDoc(QStringLiteral("d"), 1);
    ScribbleContext *context = m_room->getContextByDocId(QStringLiteral("d"));
    QVERIFY(context && context->isBound());
    const QList<QWidget *> canvases
            = context->hostFrame()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(canvases.size(), 1);
    // The engine ignores a draw area without size.
    if (placed)
        QCOMPARE(canvases.first()->geometry(), region);

    // A later resize moves the drawing of the current document.
    m_panel->resize(800, 600, QRect(0, 0, 400, 300));
    QCOMPARE(canvases.first()->geometry(), QRect(0, 0, 400, 300));
}

void tst_WhiteBoardPanel::rights_data()
{
    QTest::addColumn<int>("penType");
    QTest::addColumn<int>("penTypeAfter");
    QTest::newRow("no tool: the pen") << int(Scribble::PenType_None) << int(Scribble::PenType_Pen);
    QTest::newRow("a tool stays") << 5 << 5;
}

void tst_WhiteBoardPanel::rights()
{
    QFETCH(int, penType);
    QFETCH(int, penTypeAfter);
    QVERIFY(enterRoom());
    m_room->setPenType(Scribble::PenType(penType));
    m_panel->setAuthorizeMode(true);
    QCOMPARE(m_room->getPenType(), penTypeAfter);
    QVERIFY(m_room->isDrawEnabled());

    // Operating the courseware excludes drawing, and gives it back.
    m_panel->setAuthorizeCourswareMode(true);
    QVERIFY(!m_room->isDrawEnabled());
    m_panel->setAuthorizeCourswareMode(false);
    QVERIFY(m_room->isDrawEnabled());

    m_panel->setAuthorizeMode(false);
    QVERIFY(!m_room->isDrawEnabled());
    m_panel->setAuthorizeCourswareMode(false);
    QVERIFY(!m_room->isDrawEnabled());
}

void tst_WhiteBoardPanel::scribbleModeLetsTheMouseThrough()
{
    QVERIFY(m_panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    m_panel->setScribbleMode(true);
    QVERIFY(!m_panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(m_panel->getScribbleEnabled());
    // Rights change what the room draws, never who gets the mouse.
    m_panel->setScribbleMode(false);
    m_panel->setAuthorizeCourswareMode(true);
    QVERIFY(m_panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    m_panel->setAuthorizeMode(true);
    QVERIFY(m_panel->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void tst_WhiteBoardPanel::overlaySignals_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("steps");
    QTest::newRow("half a notch") << QPoint(0, 60) << 0;
    QTest::newRow("one notch down") << QPoint(0, -120) << -1;
    QTest::newRow("two and a half") << QPoint(0, 300) << 2;
    QTest::newRow("sideways") << QPoint(240, 0) << 2;
}

void tst_WhiteBoardPanel::overlaySignals()
{
    QFETCH(QPoint, delta);
    QFETCH(int, steps);
    auto *overlay = m_panel->findChild<WhiteBoardOverlayFrame *>();
    QVERIFY(overlay);
    QCOMPARE(overlay->geometry(), m_panel->rect());
    QSignalSpy wheeled(overlay, &WhiteBoardOverlayFrame::signal_wheelScrolled);
    QSignalSpy clicked(overlay, &WhiteBoardOverlayFrame::signal_clicked);
    QSignalSpy keyed(overlay, &WhiteBoardOverlayFrame::signal_keyed);

    QWheelEvent turn = wheel(delta);
    QCoreApplication::sendEvent(overlay, &turn);
    QCOMPARE(wheeled.count(), 1);
    QCOMPARE(wheeled.first().first().toInt(), steps);

    QTest::mouseRelease(overlay, Qt::RightButton, {}, QPoint(7, 9));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(7, 9));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toPoint(), QPoint(7, 9));

    QTest::keyPress(overlay, Qt::Key_A);
    QCOMPARE(keyed.count(), 1);
    QCOMPARE(keyed.first().first().toInt(), int(Qt::Key_A));
}

void tst_WhiteBoardPanel::wheelAndKeysScrollLongDocuments_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("deltaOrKey");
    QTest::addColumn<int>("steps");
    QTest::newRow("half a notch over the drawing") << "drawing" << -60 << -1;
    QTest::newRow("notch over the drawing") << "drawing" << -120 << -1;
    QTest::newRow("less than half") << "drawing" << -59 << 0;
    QTest::newRow("over the courseware") << "courseware" << -240 << -2;
    QTest::newRow("down key") << "key" << int(Qt::Key_Down) << -1;
    QTest::newRow("other key") << "key" << int(Qt::Key_Left) << 0;
}

void tst_WhiteBoardPanel::wheelAndKeysScrollLongDocuments()
{
    QFETCH(QString, source);
    QFETCH(int, deltaOrKey);
    QFETCH(int, steps);
    QVERIFY(enterRoom());
    auto *scrollFrame = new ScrollBarFrame(m_window.get());
    scrollFrame->resize(20, 600);
    // A page 1000 pixels taller than the frame.
    ScrollingPage page(QStringLiteral("d"), 1600);
    const QSharedPointer<SlideScrollBar> bar
            = SlideScrollBar::share(new PagesScrollBar(QStringLiteral("d"), scrollFrame));
    bar->setScrollBarFrame(scrollFrame);
    bar->setSlideAdapter(&page);
    bar->attach();
    scrollFrame->setScrollBar(bar);
    scrollFrame->resize(20, 600);
    scrollFrame->adjustSingleStepLen();
    m_panel->setScrollFrame(scrollFrame);
    m_panel->resize(800, 600, QRect(0, 0, 800, 600));
    m_panel->setCurrentDoc(QStringLiteral("d"), 1);
    QSignalSpy offsets(scrollFrame, &ScrollBarFrame::signal_updateScribbleScrollOffset);

    if (source == QLatin1String("key")) {
        QTest::keyPress(m_panel, Qt::Key(deltaOrKey));
    } else {
        QWheelEvent turn = wheel(QPoint(0, deltaOrKey));
        if (source == QLatin1String("drawing"))
            QCoreApplication::sendEvent(m_room->getContextByDocId(QStringLiteral("d"))->hostFrame(),
                                        &turn);
        else // as the courseware page hands its wheel turns on
            Q_EMIT NotificationCenter::instance()->signal_courseWheelEvent(&turn);
    }
    QCOMPARE(bar->value(), -steps * bar->singleStep());
    QCOMPARE(page.scrolls.size(), steps == 0 ? 0 : 1);
    // The drawing follows the page.
    QCOMPARE(offsets.count(), steps == 0 ? 0 : 1);

    // Up scrolls back to the top.
    QTest::keyPress(m_panel, Qt::Key_Up);
    QCOMPARE(bar->value(), qMax(0, (-steps - 1) * bar->singleStep()));
}

void tst_WhiteBoardPanel::canvasOnlyGrows()
{
    QVERIFY(enterRoom());
    auto *scrollFrame = new ScrollBarFrame(m_window.get());
    m_panel->setScrollFrame(scrollFrame);
    m_panel->resize(800, 600, QRect(0, 0, 800, 600));
    m_panel->setCurrentDoc(QStringLiteral("d"), 1);
    ScribbleContext *context = m_room->getContextByDocId(QStringLiteral("d"));
    Q_EMIT scrollFrame->signal_updateScribbleCanvasArea(QStringLiteral("d"), 800, 1800);
    QCOMPARE(context->getCanvasHeight(), 1800);
    Q_EMIT scrollFrame->signal_updateScribbleCanvasArea(QStringLiteral("d"), 800, 900);
    QCOMPARE(context->getCanvasHeight(), 1800);
    Q_EMIT scrollFrame->signal_updateScribbleScrollOffset(QStringLiteral("d"), 300);

    LogCapture log;
    m_panel->reset();
    Q_EMIT scrollFrame->signal_updateScribbleCanvasArea(QStringLiteral("d"), 800, 2000);
    Q_EMIT scrollFrame->signal_updateScribbleScrollOffset(QStringLiteral("d"), 300);
    QVERIFY(log.contains(
            QStringLiteral("update scribble canvas area error, scribble room is NULL.")));
    QVERIFY(log.contains(
            QStringLiteral("update scribble scroll offset error, scribble room is NULL.")));
}

void tst_WhiteBoardPanel::screenShare()
{
    QVERIFY(enterRoom());
    ToolBar classTools(m_window.get());
    ToolBar shareTools(m_window.get());
    m_room->bindScribbleFrame(&classTools);
    classTools.setPen(QStringLiteral("popRedButton"),
                      QStringLiteral("popArrowButton"),
                      QStringLiteral("popRudeButton_4"),
                      QStringLiteral("popDashButton2"));
    classTools.setText(QStringLiteral("popBlueButton"), QStringLiteral("popTextButton_3"));
    m_panel->resize(800, 600, QRect(0, 0, 800, 600));
    m_panel->setCurrentDoc(QStringLiteral("d"), 3);
    QFrame layer(m_window.get());
    layer.resize(1024, 768);

    m_panel->startScreenshare(&layer, &shareTools);
    QVERIFY(m_panel->isScreenSharing());
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("screenshare"));
    QCOMPARE(m_room->getScribbleFrame(), &shareTools);
    ScribbleContext *shared = m_room->getContextByDocId(QStringLiteral("screenshare"));
    QVERIFY(shared);
    QCOMPARE(shared->hostFrame()->parentWidget(), &layer);
    QVERIFY(m_room->getContextByDocId(QStringLiteral("d"))->hostFrame()->isHidden());
    QCOMPARE(shareTools.getPenStyle(), QStringLiteral("popArrowButton"));
    QCOMPARE(shareTools.getPenDashStyle(), QStringLiteral("popDashButton2"));
    QCOMPARE(shareTools.getTextSize(), QStringLiteral("popTextButton_3"));

    // The board's own sizes do not move the drawing meanwhile.
    m_panel->resize(800, 600, QRect(0, 0, 10, 10));
    QCOMPARE(m_panel->getPaintRegion(), QRect(0, 0, 800, 600));

    shareTools.setPen(QStringLiteral("popGreenButton"),
                      QStringLiteral("popPenButton"),
                      QStringLiteral("popRudeButton_1"),
                      QStringLiteral("popDashButton0"));
    m_panel->stopScreenshare(QStringLiteral("penButton"));
    QVERIFY(!m_panel->isScreenSharing());
    QVERIFY(!m_room->getContextByDocId(QStringLiteral("screenshare")));
    QCOMPARE(m_room->getScribbleFrame(), &classTools);
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("d"));
    QCOMPARE(m_panel->currentPage(), 3);
    ScribbleContext *restored = m_room->getContextByDocId(QStringLiteral("d"));
    QCOMPARE(restored->hostFrame()->parentWidget(), m_panel);
    QVERIFY(!restored->hostFrame()->isHidden());
    QCOMPARE(classTools.getPenColor(), QStringLiteral("popGreenButton"));
    QCOMPARE(classTools.getPenThickness(), QStringLiteral("popRudeButton_1"));
    QCOMPARE(classTools.getTextColor(), QStringLiteral("popBlueButton"));
    QCOMPARE(classTools.clicked, QStringList{QStringLiteral("penButton")});
}

void tst_WhiteBoardPanel::screenShareStopWithoutDocument()
{
    QVERIFY(enterRoom());
    ToolBar classTools(m_window.get());
    ToolBar shareTools(m_window.get());
    m_room->bindScribbleFrame(&classTools);
    QFrame layer(m_window.get());
    m_panel->startScreenshare(&layer, &shareTools);

    LogCapture log;
    m_panel->stopScreenshare(QStringLiteral("penButton"));
    QCOMPARE(log.count(QStringLiteral("stopScreenshare-but-current-doc-is-null"), QtCriticalMsg),
             1);
    QVERIFY(!m_panel->isScreenSharing());
    QCOMPARE(m_room->getScribbleFrame(), &classTools);
    QVERIFY(classTools.clicked.isEmpty());
    m_panel->resize(800, 600, QRect(0, 0, 10, 10));
    QCOMPARE(m_panel->getPaintRegion(), QRect(0, 0, 10, 10));
}

// The teacher turns to another document's tab while sharing the screen:
// when the share ends, that document comes back with its own drawing, and
// the drawing of the document the share began on is still there.
void tst_WhiteBoardPanel::documentChosenDuringAShareComesBackAfterIt()
{
    QVERIFY(enterRoom());
    ToolBar classTools(m_window.get());
    ToolBar shareTools(m_window.get());
    m_room->bindScribbleFrame(&classTools);
    m_panel->resize(800, 600, QRect(0, 0, 800, 600));
    m_panel->setCurrentDoc(QStringLiteral("a"), 1);
    m_room->replayScribble(
            R"({"op":"stroke","doc":"a","page":1,"strokes":[{"id":"s1",)"
            R"("kind":2,"colour":4291952640,"width":40,"points":[100,100,900,900]}]})");
    ScribbleContext *first = m_room->getContextByDocId(QStringLiteral("a"));
    QVERIFY(first && first->haveStoke());
    QFrame layer(m_window.get());
    layer.resize(1024, 768);
    m_panel->startScreenshare(&layer, &shareTools);

    m_panel->setCurrentDoc(QStringLiteral("b"), 2);
    m_panel->showPage(QStringLiteral("b"), 3);
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("screenshare"));
    m_panel->stopScreenshare(QStringLiteral("penButton"));

    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("b"));
    QCOMPARE(m_panel->currentPage(), 3);
    QVERIFY(!m_room->getContextByDocId(QStringLiteral("screenshare")));
    ScribbleContext *second = m_room->getContextByDocId(QStringLiteral("b"));
    QVERIFY(second);
    QCOMPARE(second->hostFrame()->parentWidget(), m_panel);
    QVERIFY(!second->hostFrame()->isHidden());
    QCOMPARE(m_room->getContextByDocId(QStringLiteral("a")), first);
    QVERIFY(first->haveStoke());
    QVERIFY(first->hostFrame()->isHidden());
}

void tst_WhiteBoardPanel::removeAndReset()
{
    QVERIFY(enterRoom());
    m_panel->flipToSlideMode();
    QVERIFY(m_panel->isVisible());
    m_panel->setCurrentDoc(QStringLiteral("a"), 1);
    m_panel->setCurrentDoc(QStringLiteral("b"), 2);
    m_panel->removeScribbleWithDocId(QStringLiteral("a"));
    QVERIFY(!m_room->getContextByDocId(QStringLiteral("a")));
    QVERIFY(m_room->getContextByDocId(QStringLiteral("b")));

    m_panel->reset();
    QVERIFY(m_panel->isHidden());
    QVERIFY(!m_room->getContextByDocId(QStringLiteral("b")));
    QCOMPARE(m_panel->currentPage(), -1);
    QCOMPARE(m_panel->getCurrentDisplayDocId(), QStringLiteral("b"));
    QVERIFY(!m_panel->getScribbleEnabled());
    // Without a room everything waits, and enabling shows nothing.
    m_panel->setCurrentDoc(QStringLiteral("c"), 1);
    QCOMPARE(m_panel->pendingDocId(), QStringLiteral("c"));
    m_panel->enableScribble(true);
    QVERIFY(m_panel->isHidden());
    QVERIFY(!m_panel->shouldEnableScribble());
}

void tst_WhiteBoardPanel::slaveRecordsPagesNotShown()
{
    auto *slave = new SlaveWhiteboardPanel(m_window.get());
    slave->setScribbleRoom(m_room);
    slave->showPage(QStringLiteral("d"), 4);
    QCOMPARE(slave->lastShownDocId(), QStringLiteral("d"));
    QCOMPARE(slave->lastShownPage(), 4);
    QVERIFY(slave->getCurrentDisplayDocId().isEmpty());
    slave->reset();
    QVERIFY(slave->lastShownDocId().isEmpty());
    QCOMPARE(slave->lastShownPage(), -1);
}

QTEST_MAIN(tst_WhiteBoardPanel)
#include "tst_whiteboardpanel.moc"
