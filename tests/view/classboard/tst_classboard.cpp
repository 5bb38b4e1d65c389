#include "classboardfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/common-ui/cefwebuidialog.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "scribble/windows/scribbleroom.h"
#include "uisupport.h"
#include "view/classboard/classboardcontentlayoutpolicy.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/exploreframe.h"
#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"
#include "view/previewframe/corevideoframe.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/shadowmask.h"
#include "view/scribbleviews/slavewhiteboardpanel.h"
#include "view/setup/setupdlg.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <cefmanager.h>

#include <memory>

// The help page opens in the browser, which must be set up before the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

// A small-class seat row with set answers, recording the seat heights it is given.
class SeatRow : public ActorsSmallClassPreviewFrameFlexible
{
public:
    using ActorsSmallClassPreviewFrameFlexible::ActorsSmallClassPreviewFrameFlexible;

    int getEasylayoutStudentNum() const override { return studentNum; }
    bool is5SeatsLayout() const override { return fiveSeats; }
    int getSpacing() const override { return spacing; }
    int getExtSpacing() const override { return extSpacing; }
    void setFrameSize(int seatHeight) override { heights << seatHeight; }

    int studentNum = 4;
    bool fiveSeats = true;
    int spacing = 10;
    int extSpacing = 20;
    QList<int> heights;
};

} // namespace

class tst_ClassBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void setupBuildsTheContentAreaOnce();
    void whiteboardPanelFollowsTheRole_data();
    void whiteboardPanelFollowsTheRole();
    void masksShowTheTextOfTheirKey();
    void maskTextIsPlainText();
    void noticesReadOnTheRoom_data();
    void noticesReadOnTheRoom();
    void seatRowSitsAboveTheContent();
    void sidePanelDocksBesideTheContent_data();
    void sidePanelDocksBesideTheContent();
    void whiteboardLiesOverTheSlide();
    void smallGroupSeatHeight_data();
    void smallGroupSeatHeight();
    void smallGroupPolicySizesTheSeatsWhileTheClassRuns_data();
    void smallGroupPolicySizesTheSeatsWhileTheClassRuns();
    void headerBarActionsReachTheBoard();
    void checkingDevicesOpensTheSettingsDialog();
    void helpOpensOneHelpPageWhileAClassIsCurrent_data();
    void helpOpensOneHelpPageWhileAClassIsCurrent();
    void manualToastShowsOnceUntilClosed();
    void shadowMaskHidesItself();
    void gatherModeHidesTheToolBar();
    void courseWareRightOfTheFirstHolderIsCleared();
    void maximisedWindowRestoresTheChildWindows_data();
    void maximisedWindowRestoresTheChildWindows();

private:
    QStringList analyticsEvents() const;
    void setUser(const QString &type);
    void setClass(int status);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ClientContext> m_context;
    TestBoard *m_board = nullptr;
    HttpServer m_collector;
};

void tst_ClassBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_collector.listen());
    m_collector.route("/sa", 200, "{}");
    m_collector.route("/help", 200, "<html><body>help</body></html>");
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter("metricpostServerUrl", m_collector.url("/sa").toString());
    MetricpostManager::instance()->init();
    ClientContext::clientContext = nullptr;
}

QStringList tst_ClassBoard::analyticsEvents() const
{
    QStringList names;
    for (const HttpServer::Request &request : m_collector.requests("/sa")) {
        const QJsonObject document = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue &event : document.value("events").toArray())
            names << event.toObject().value("event").toString();
    }
    return names;
}

void tst_ClassBoard::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    setUser(QStringLiteral("student"));
    setClass(1);
}

void tst_ClassBoard::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_ClassBoard::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
}

void tst_ClassBoard::setClass(int status)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = status;
}

void tst_ClassBoard::setupBuildsTheContentAreaOnce()
{
    m_board = new TestBoard(m_window.get());
    m_board->setup();

    QCOMPARE(m_board->m_contentFrame, m_board);
    QVERIFY(m_board->m_isSetup);
    QCOMPARE(m_board->m_mainContent, 1);
    QCOMPARE(m_board->layout(), m_board->m_contentVLayout);
    QWidget *slide = m_board->findChild<QWidget *>(QStringLiteral("sliderFrame"));
    QVERIFY(slide);
    QCOMPARE(slide, m_board->m_slideFrame);
    QCOMPARE(slide->size(), QSize(640, 480));

    // stretch, slide frame, core video frame, stretch
    QHBoxLayout *row = m_board->m_contentHLayout;
    QCOMPARE(row->count(), 4);
    QVERIFY(row->itemAt(0)->spacerItem());
    QCOMPARE(row->itemAt(1)->widget(), slide);
    QCOMPARE(row->itemAt(2)->widget(), m_board->m_coreVideoFrame);
    QVERIFY(row->itemAt(3)->spacerItem());

    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("welcomeToClassRoom"));
    auto *maskLabel = m_board->findChild<QLabel *>(QStringLiteral("contentMaskLabel"));
    QVERIFY(maskLabel);
    QCOMPARE(maskLabel->text(), UISettings::soleInstance()->getString("welcomeToClassRoom"));
    QVERIFY(!maskLabel->text().isEmpty());

    const int widgets = m_board->findChildren<QWidget *>().size();
    m_board->setup();
    m_board->setupWithoutCreate();
    QCOMPARE(m_board->findChildren<QWidget *>().size(), widgets);
    QCOMPARE(m_board->findChildren<ScribbleFrame *>().size(), 1);
}

void tst_ClassBoard::whiteboardPanelFollowsTheRole_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("slave");
    QTest::newRow("teacher") << "teacher" << false;
    QTest::newRow("student") << "student" << true;
    QTest::newRow("assistant") << "assistant" << true;
}

void tst_ClassBoard::whiteboardPanelFollowsTheRole()
{
    QFETCH(QString, type);
    QFETCH(bool, slave);
    setUser(type);
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    QVERIFY(m_board->m_whiteBoardPanel);
    QCOMPARE(qobject_cast<SlaveWhiteboardPanel *>(m_board->m_whiteBoardPanel) != nullptr, slave);
    QVERIFY(m_board->m_whiteBoardPanel->isHidden());
}

void tst_ClassBoard::masksShowTheTextOfTheirKey()
{
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    m_window->show();
    auto *label = m_board->findChild<QLabel *>(QStringLiteral("contentMaskLabel"));

    m_board->maskLargeClassContentFrame(QStringLiteral("welcomeToClassRoom"));
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("welcomeToClassRoom"));
    QCOMPARE(label->text(), UISettings::soleInstance()->getString("waitingForLargeClass"));

    m_board->maskContentFrame(QStringLiteral("classexpirehint"));
    QCOMPARE(label->text(), UISettings::soleInstance()->getString("classexpirehint"));
    QVERIFY(label->isVisible());
    // The mask lies over the course area shown: the core video at first.
    QCOMPARE(m_board->getCurCourseAreaFrame(), m_board->m_coreVideoFrame);
    QCOMPARE(label->parentWidget()->geometry(), m_board->m_coreVideoFrame->geometry());
    m_board->flipContentToSlide();
    QCOMPARE(m_board->getCurCourseAreaFrame(), m_board->m_slideFrame);
    QCOMPARE(label->parentWidget()->geometry(), m_board->m_slideFrame->geometry());
    // The text keeps clear of the float bar over the area's right edge.
    const int bar = Constants::floatExploerFrameCtrlBarWidth;
    QVERIFY(label->geometry().left() >= bar);
    QVERIFY(label->geometry().right() < label->parentWidget()->width() - bar);

    m_board->unmaskContentFrame();
    QVERIFY(!label->isVisible());
    QVERIFY(m_board->m_contentStateKey.isEmpty());
}

void tst_ClassBoard::maskTextIsPlainText()
{
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    auto *label = m_board->findChild<QLabel *>(QStringLiteral("contentMaskLabel"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void tst_ClassBoard::noticesReadOnTheRoom_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("welcome") << "welcomeToClassRoom";
    QTest::newRow("class over") << "classOver";
}

// The notice is light text on the room's dark content colour: most of the
// mask is the room's colour and its text is far lighter.
void tst_ClassBoard::noticesReadOnTheRoom()
{
    QFETCH(QString, key);
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    m_window->show();
    m_board->maskContentFrame(key, true);
    auto *label = m_board->findChild<QLabel *>(QStringLiteral("contentMaskLabel"));
    QVERIFY(label->isVisible());
    const QImage mask = label->parentWidget()->grab().toImage();
    const QColor room(0x26, 0x2A, 0x38);
    int roomPixels = 0;
    int lightest = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const QColor pixel = mask.pixelColor(x, y);
            roomPixels += pixel == room ? 1 : 0;
            lightest = qMax(lightest, pixel.lightness());
        }
    }
    QVERIFY(roomPixels > mask.width() * mask.height() / 2);
    QVERIFY2(lightest - room.lightness() > 150, qPrintable(QString::number(lightest)));
}

void tst_ClassBoard::seatRowSitsAboveTheContent()
{
    m_window->resize(1000, 800);
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    m_board->resize(1000, 800);
    auto *seats = new ActorsPreviewFrame(m_board);
    seats->setFixedHeight(120);
    m_board->attachActorsPreviewFrame(seats, true);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QHBoxLayout *row = m_board->m_actorsPreviewFrameLayout;
    QVERIFY(row);
    QCOMPARE(row->objectName(), QStringLiteral("mActorsPreviewFrameLayout"));
    QCOMPARE(row->contentsMargins(), QMargins(0, 6, 0, 6));
    QCOMPARE(m_board->m_contentVLayout->itemAt(0)->layout(), row);
    QTRY_COMPARE(seats->geometry().top(), 6);
    QWidget *course = m_board->getCurCourseAreaFrame();
    QVERIFY(course->geometry().top() >= seats->geometry().bottom() + 6);

    // The content is sized to the room below the seats, at the slide's 4:3.
    QCOMPARE(course->size(), QSize(4, 3).scaled(QSize(1000, 800 - 132), Qt::KeepAspectRatio));
}

void tst_ClassBoard::whiteboardLiesOverTheSlide()
{
    m_window->resize(1000, 800);
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    m_board->resize(1000, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_board->flipContentToSlide();

    QWidget *slide = m_board->findChild<QWidget *>(QStringLiteral("sliderFrame"));
    ScribbleFrame *whiteboard = m_board->getScribbleFrame();
    QVERIFY(slide && whiteboard);
    const auto onBoard = [this](const QWidget *widget) {
        return QRect(widget->mapTo(m_board, QPoint(0, 0)), widget->size());
    };
    // The tool bar, a window of its own, stands against the slide's left
    // edge, vertically centred.
    const auto besideTheSlide = [slide, whiteboard] {
        const QRect area(slide->mapToGlobal(QPoint(0, 0)), slide->size());
        const QRect bar = whiteboard->geometry();
        return bar.left() == area.left() && bar.width() == 50
               && bar.center().y() - area.center().y() <= 1
               && area.center().y() - bar.center().y() <= 1;
    };
    QTRY_VERIFY(besideTheSlide());
    // The drawing layer covers the slide, drawing over all of it.
    WhiteBoardPanel *panel = m_board->m_whiteBoardPanel;
    QVERIFY(panel->isVisible());
    QCOMPARE(onBoard(panel), onBoard(slide));
    QCOMPARE(panel->getPaintRegion(), QRect(QPoint(0, 0), slide->size()));
    m_board->resize(800, 700);
    QTRY_COMPARE(onBoard(slide).width(), 800);
    QTRY_VERIFY(besideTheSlide());
    QCOMPARE(onBoard(panel), onBoard(slide));
    QCOMPARE(panel->getPaintRegion(), QRect(QPoint(0, 0), slide->size()));
    // It follows the main window's moves.
    m_window->move(m_window->pos() + QPoint(40, 30));
    QTRY_VERIFY(besideTheSlide());
    // The layout sizes and places the slide after the board was measured
    // (a seat row coming or going): the drawing layer follows, so that its
    // page is the slide, as on every other member's board.
    slide->setFixedSize(slide->size() - QSize(80, 60));
    QTRY_COMPARE(onBoard(panel), onBoard(slide));
    QCOMPARE(panel->getPaintRegion(), QRect(QPoint(0, 0), slide->size()));
    QTRY_VERIFY(besideTheSlide());

    // A drawing tool lets the whiteboard take the mouse; the document tool
    // gives it back to the courseware.
    whiteboard->clickedBtn(QStringLiteral("penButton"));
    QVERIFY(m_board->m_scribbleRoom->isDrawEnabled());
    QVERIFY(!panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    whiteboard->clickedBtn(QStringLiteral("docButton"));
    QVERIFY(!m_board->m_scribbleRoom->isDrawEnabled());
    QCOMPARE(m_board->m_scribbleRoom->getPenType(), int(Scribble::PenType_Document));
    QTRY_VERIFY_WITH_TIMEOUT(analyticsEvents().contains(QStringLiteral("PC_DocButton_Click")),
                             15000);

    m_board->flipContentToVideo();
    QVERIFY(panel->isHidden());
}

void tst_ClassBoard::sidePanelDocksBesideTheContent_data()
{
    QTest::addColumn<bool>("shownLater");
    QTest::newRow("shown from the start (a large class)") << false;
    QTest::newRow("shown once the class runs (one-to-one)") << true;
}

void tst_ClassBoard::sidePanelDocksBesideTheContent()
{
    QFETCH(bool, shownLater);
    m_window->resize(950, 1016);
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    m_board->resize(950, 1016);
    auto *panel = new ExploreFrame(m_window.get());
    if (shownLater)
        panel->hide();
    m_board->attacheExploreFrame(panel, nullptr);
    QCOMPARE(panel->parentWidget(), m_board);
    QHBoxLayout *row = m_board->m_contentHLayout;
    QCOMPARE(row->indexOf(panel), row->count() - 1);

    // The content takes the room beside the panel, at the slide's 4:3, with
    // none of it under the panel, and follows the panel's width (a narrow
    // window, as two clients side by side: the room's height alone would
    // make the content wider than the board).
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QWidget *course = m_board->getCurCourseAreaFrame();
    panel->actorsPreviewFrameWidthChanged(320);
    if (shownLater) {
        QTRY_COMPARE(course->size(), QSize(950, 712));
        panel->show();
    }
    QTRY_COMPARE(course->size(), QSize(630, 472));
    QTRY_VERIFY(course->geometry().right() < panel->geometry().left());
    panel->actorsPreviewFrameWidthChanged(240);
    QTRY_COMPARE(course->size(), QSize(710, 532));
    QTRY_VERIFY(course->geometry().right() < panel->geometry().left());

    // A panel hidden again (the class over) gives its width back.
    panel->hide();
    QTRY_COMPARE(course->size(), QSize(950, 712));
}

void tst_ClassBoard::smallGroupSeatHeight_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<int>("studentNum");
    QTest::addColumn<bool>("fiveSeats");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("extSpacing");
    QTest::addColumn<int>("height");
    // Wide content: the height alone decides (int(800 x 0.1616) = 129).
    QTest::newRow("five-seats-height") << QSize(1600, 800) << 4 << true << 10 << 20 << 129;
    // 4 x 10 + 20 + 5 x (129 x 16 / 9) = 1206.7 > 1000: int((1000 - 20 - 40) / 5 x 9 / 16) = 105.
    QTest::newRow("five-seats-width-lowers") << QSize(1000, 800) << 4 << true << 10 << 20 << 105;
    // int(800 x 0.2238) = 179; 8 x 10 + 20 + 5 x 318.2 = 1691 <= 1800.
    QTest::newRow("row-of-five-height") << QSize(1800, 800) << 6 << false << 10 << 20 << 179;
    // 1691 > 1200: int((1200 - 20 - 80) / 5 x 9 / 16) = 123.
    QTest::newRow("row-of-five-width-lowers") << QSize(1200, 800) << 6 << false << 10 << 20 << 123;
    QTest::newRow("no-spacing") << QSize(1280, 720) << 2 << true << 0 << 0 << 116;
}

void tst_ClassBoard::smallGroupSeatHeight()
{
    QFETCH(QSize, content);
    QFETCH(int, studentNum);
    QFETCH(bool, fiveSeats);
    QFETCH(int, spacing);
    QFETCH(int, extSpacing);
    QFETCH(int, height);
    QCOMPARE(FixedApsectSmallGroupClassBoardContentLayoutPolicy::seatHeight(
                     content, studentNum, fiveSeats, spacing, extSpacing),
             height);
}

void tst_ClassBoard::smallGroupPolicySizesTheSeatsWhileTheClassRuns_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sized");
    QTest::newRow("small-waiting") << 4 << 1 << true;
    QTest::newRow("small-ongoing") << 4 << 2 << true;
    QTest::newRow("small-finished") << 4 << 3 << false;
    QTest::newRow("small-expired") << 4 << 4 << false;
    QTest::newRow("one-to-many") << 2 << 2 << false;
}

void tst_ClassBoard::smallGroupPolicySizesTheSeatsWhileTheClassRuns()
{
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(bool, sized);
    setClass(status); // a new class sets the app mode from its scenario
    m_context->appMode = appMode;
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    m_board->resize(1600, 800);
    auto *seats = new SeatRow(m_board);
    m_board->attachActorsPreviewFrame(seats, false);
    seats->heights.clear();

    m_board->ajustClassBoradContentSizeAndPos();
    if (sized)
        QCOMPARE(seats->heights, QList<int>{129});
    else
        QVERIFY(seats->heights.isEmpty());
}

void tst_ClassBoard::headerBarActionsReachTheBoard()
{
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    auto *headerBar = new TestHeaderBar(m_window.get());
    m_board->attachClassBoardHeaderBar(headerBar);
    LogCapture log;
    // The collector keeps what earlier tests sent.
    const int sentBefore = analyticsEvents().count();

    Q_EMIT headerBar->actionFrame->signal_help();
    // Help is queued: the button's click returns first.
    QVERIFY(!log.contains("ClassBoard::help"));
    QTRY_VERIFY(log.contains("ClassBoard::help"));
    Q_EMIT headerBar->actionFrame->signal_checkDevices();
    QVERIFY(log.contains("ClassBoard::checkDevices"));
    Q_EMIT headerBar->actionFrame->signal_voiceWatchStatus(true);
    QVERIFY(log.contains("ClassBoard::voiceWatch: true"));
    QTRY_COMPARE_WITH_TIMEOUT(analyticsEvents().count(), sentBefore + 2, 15000);
    QCOMPARE(analyticsEvents().mid(sentBefore), (QStringList{"PC_Help_Click", "PC_Setting_Click"}));
}

void tst_ClassBoard::checkingDevicesOpensTheSettingsDialog()
{
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    MainWindow mainWindow;
    QStringList seen;
    DialogAnswerer answerer([&](QDialog *dialog) {
        seen << QString::fromLatin1(dialog->metaObject()->className());
        // A window of its own, made on the board's slide frame.
        QWidget *parent = dialog->parentWidget();
        while (parent && parent != m_board)
            parent = parent->parentWidget();
        QCOMPARE(parent, m_board);
        dialog->close();
    });
    m_board->checkDevices();
    m_board->checkDevices();
    QCOMPARE(seen, (QStringList{"SetupDlg", "SetupDlg"}));
    // The board keeps only the latest dialog.
    QCOMPARE(m_board->findChildren<SetupDlg *>().size(), 1);
}

void tst_ClassBoard::helpOpensOneHelpPageWhileAClassIsCurrent_data()
{
    QTest::addColumn<bool>("classCurrent");
    QTest::addColumn<bool>("addressKnown");
    QTest::newRow("in class") << true << true;
    QTest::newRow("no class") << false << true;
    QTest::newRow("no help address") << true << false;
}

void tst_ClassBoard::helpOpensOneHelpPageWhileAClassIsCurrent()
{
    QFETCH(bool, classCurrent);
    QFETCH(bool, addressKnown);
    const QString address = m_collector.url("/help").toString();
    if (addressKnown)
        m_context->setParameter("helpPageUrl", address);
    if (!classCurrent) {
        delete m_context->currentClass;
        m_context->currentClass = nullptr;
    }
    m_window->show();
    m_board = new TestBoard(m_window.get());
    m_board->setup();

    m_board->help();
    m_board->help();
    const QList<CefWebUIDialog *> pages = m_board->findChildren<CefWebUIDialog *>();
    if (!classCurrent || !addressKnown) {
        QVERIFY(pages.isEmpty());
        return;
    }
    QCOMPARE(pages.size(), 1);
    QPointer<CefWebUIDialog> page = pages.first();
    QCOMPARE(page->objectName(), QStringLiteral("helpPage"));
    QCOMPARE(page->url(), address);
    QVERIFY(page->isVisible());
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("closeWebUIButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_collector.requests("/help").isEmpty(), 30000);

    // Leaving the class room takes the page along.
    Q_EMIT NotificationCenter::instance()->signal_leaveRoom(m_context->currentClass,
                                                            eLeaveFromHeaderBar);
    QTRY_VERIFY_WITH_TIMEOUT(!page, 15000);
}

void tst_ClassBoard::manualToastShowsOnceUntilClosed()
{
    m_window->show();
    m_board = new TestBoard(m_window.get());
    m_board->toastManualCloseTip(QStringLiteral("classOver"), true);
    m_board->toastManualCloseTip(QStringLiteral("classOver"), true);
    ToastTipManager *toasts = ToastTipManager::instance();
    QCOMPARE(toasts->shownToastIds().size(), 1);
    QVERIFY(toastShowsTextOf(QStringLiteral("classOver")));

    m_board->toastManualCloseTip(QStringLiteral("classOver"), false);
    QVERIFY(toasts->shownToastIds().isEmpty());

    const int id = m_board->toastTip(QStringLiteral("classexpirehint"), 3000);
    QVERIFY(id > 0);
    QCOMPARE(toasts->shownToastIds(), QList<int>{id});
}

void tst_ClassBoard::shadowMaskHidesItself()
{
    m_board = new TestBoard(m_window.get());
    auto *mask = m_board->findChild<ShadowMask *>();
    m_board->showShadowMask(true); // no content frame yet: nothing
    QVERIFY(!mask);

    m_board->setup();
    m_window->show();
    mask = m_board->findChild<ShadowMask *>();
    QVERIFY(mask);
    m_board->setTimeScale(0.01);
    m_board->showShadowMask(true);
    QVERIFY(mask->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!mask->isVisible(), 10000);

    m_board->setTimeScale(1.0);
    m_board->showShadowMask(true);
    QVERIFY(mask->isVisible());
    m_board->showShadowMask(false);
    QVERIFY(!mask->isVisible());
}

void tst_ClassBoard::gatherModeHidesTheToolBar()
{
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    m_window->show();
    m_board->m_scribbleFrame->show();
    QVERIFY(m_board->m_scribbleFrame->isVisible());
    LogCapture log;

    m_board->tempHideContentOnGatherOpen();
    // A window keeps its opacity in 1/255 steps.
    QVERIFY(qAbs(m_board->m_scribbleFrame->windowOpacity() - 0.01) < 0.005);
    QVERIFY(log.contains("temphide:hide scribble_frame_"));

    m_board->recoverDisplayContentOnGatherStop();
    QCOMPARE(m_board->m_scribbleFrame->windowOpacity(), 1.0);
    QVERIFY(log.contains("temphide:recoverDisplay scribble_frame_"));

    // A hidden tool bar is left alone.
    m_board->m_scribbleFrame->hide();
    log.clear();
    m_board->tempHideContentOnGatherOpen();
    QCOMPARE(m_board->m_scribbleFrame->windowOpacity(), 1.0);
    QVERIFY(!log.contains("temphide:hide"));
}

void tst_ClassBoard::courseWareRightOfTheFirstHolderIsCleared()
{
    UserManager *users = UserManager::soleInstance;
    users->setStudents({{{"id", "101"}, {"name", "A"}},
                        {{"id", "102"}, {"name", "B"}},
                        {{"id", "103"}, {"name", "C"}}},
                       UserManager::OrderAsGiven);
    m_board = new TestBoard(m_window.get());
    QVERIFY(!m_board->CleanAuthorizeCourswareState());

    users->getUserState("102")->setAuthorizeCoursware(true);
    users->getUserState("103")->setAuthorizeCoursware(true);
    QSignalSpy notified(users->getUserState("102"), &UserState::signal_userAuthorizedCoursware);
    QVERIFY(m_board->CleanAuthorizeCourswareState());
    QVERIFY(!users->getUserState("102")->getAuthorizeCoursware());
    QVERIFY(users->getUserState("103")->getAuthorizeCoursware());
    QCOMPARE(notified.size(), 1);
    QCOMPARE(notified.first().at(1).toBool(), false);
}

void tst_ClassBoard::maximisedWindowRestoresTheChildWindows_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("restores");

    QTest::newRow("maximised") << int(Qt::WindowMaximized) << 1;
    QTest::newRow("maximised and active") << int(Qt::WindowMaximized | Qt::WindowActive) << 0;
    QTest::newRow("full screen") << int(Qt::WindowFullScreen) << 0;
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << 0;
    QTest::newRow("normal") << int(Qt::WindowNoState) << 0;
}

void tst_ClassBoard::maximisedWindowRestoresTheChildWindows()
{
    QFETCH(int, state);
    QFETCH(int, restores);
    m_board = new TestBoard(m_window.get());
    m_board->windowStateChanged(Qt::WindowStates(state));
    QCOMPARE(m_board->steps.count(QStringLiteral("restoreChildWindow")), restores);
}

QTEST_MAIN(tst_ClassBoard)
#include "tst_classboard.moc"
