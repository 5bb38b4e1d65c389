#include "analyticstap.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/mainwindow.h"
#include "view/maskframe/snapmaskframe.h"
#include "view/snapshootview/takesnapshootview.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

const char kLessonUpload[] = "/teacher/class/mp3/upload";
// Sent to the chat in 1-to-N classes only, also uploaded in one-to-one ones.
const char kProfile[] = R"({"1vsN":{"ui":{"control":{"snapshot":{"toChat":"false"}}}},)"
                        R"("1vs1":{"ui":{"control":{"snapshot":{"toThirdPartyServer":"true"}}}}})";

// Where the pattern stands on the screen, and the selection over it.
const QRect kPattern(100, 100, 200, 100);

// A window on the screen: red on its left half, blue on its right.
class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(kPattern);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), Qt::red);
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

bool near(QColor actual, QColor wanted)
{
    return qAbs(actual.red() - wanted.red()) < 40 && qAbs(actual.green() - wanted.green()) < 40
           && qAbs(actual.blue() - wanted.blue()) < 40;
}

// Whether the picture is the pattern: its size, red on the left, blue on the right.
bool showsPattern(const QImage &image)
{
    return image.size() == kPattern.size() && near(image.pixelColor(50, 50), Qt::red)
           && near(image.pixelColor(150, 50), Qt::blue);
}

bool patternOnScreen()
{
    return showsPattern(
            QGuiApplication::primaryScreen()
                    ->grabWindow(0, kPattern.x(), kPattern.y(), kPattern.width(), kPattern.height())
                    .toImage());
}

} // namespace

/*
 * A region screenshot on a real display: the grab of the screen and what
 * becomes of a selection sent, saved or cancelled.
 */
class tst_TakeSnapshootView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sentSelection_data();
    void sentSelection();
    void emptySelectionCancels_data();
    void emptySelectionCancels();
    void withoutUserNothingIsStored();
    void saveToDesktop_data();
    void saveToDesktop();
    void newRequestStartsOver();

private:
    void take(const QString &source);
    QStringList picturesStored() const;

    LoopbackContext m_loopback;
    AnalyticsTap m_analytics;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_user;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<PatternWindow> m_pattern;
    std::unique_ptr<QWidget> m_board;
    TakeSnapshootView *m_view = nullptr;
    QString m_home;
};

void tst_TakeSnapshootView::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("profile.ini"), kProfile);
    m_home = TestEnvironment::ownHome();
    QVERIFY(m_analytics.start());
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(kLessonUpload, 200, R"({"status":1})");
    m_mainWindow = std::make_unique<MainWindow>();
    m_pattern = std::make_unique<PatternWindow>();
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
}

void tst_TakeSnapshootView::cleanupTestCase()
{
    m_pattern.reset();
    m_mainWindow.reset();
    m_analytics.stop();
}

void tst_TakeSnapshootView::init()
{
    QVERIFY(QDir(m_home).removeRecursively() || !QFileInfo::exists(m_home));
    QVERIFY(QDir().mkpath(m_home + "/.cache"));
    m_context = m_loopback.reset();
    m_context->setParameter(QStringLiteral("thirtpartyApiServer"),
                            m_loopback.server().url().toString());
    m_user = std::make_unique<User>(
            "u1", "Tess", QString(), "teacher", QStringLiteral("tok"), QString(), QString());
    m_context->currentUser = m_user.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    m_context->appMode = AppModeSmallClass;
    m_context->runTimeState->setMsgChannelConnect(true);
    m_loopback.server().clearRequests();
    m_analytics.clear();
    QGuiApplication::clipboard()->clear();
    m_board = std::make_unique<QWidget>();
    m_view = new TakeSnapshootView(m_board.get());
    // The pattern is on the screen, repainted after the window of the test
    // before, when a test grabs it.
    QTRY_VERIFY(patternOnScreen());
}

void tst_TakeSnapshootView::cleanup()
{
    m_board.reset();
    m_context->currentUser = nullptr;
    m_user.reset();
}

void tst_TakeSnapshootView::take(const QString &source)
{
    m_view->takeSnapImage(source);
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QCOMPARE(m_view->geometry(), QGuiApplication::primaryScreen()->geometry());
    QVERIFY(m_view->mask()->isVisible());
}

QStringList tst_TakeSnapshootView::picturesStored() const
{
    return QDir(m_home + "/.cache/classdesk/picture").entryList(QDir::Files);
}

void tst_TakeSnapshootView::sentSelection_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("toChat");
    QTest::addColumn<int>("toWhiteboard");
    QTest::addColumn<int>("uploads");
    QTest::addColumn<QString>("analyticsSource");

    QTest::newRow("chat") << "im" << int(AppModeSmallClass) << 1 << 0 << 0 << "screenshot_chat";
    QTest::newRow("any other source is the chat")
            << "menu" << int(AppModeSmallClass) << 1 << 0 << 0 << "screenshot_chat";
    QTest::newRow("chat, also uploaded")
            << "im" << int(AppMode1vs1) << 1 << 0 << 1 << "screenshot_chat";
    // Only the clipboard has it.
    QTest::newRow("chat turned off")
            << "im" << int(AppMode1vsN) << 0 << 0 << 0 << "screenshot_chat";
    QTest::newRow("whiteboard, chat turned off")
            << "tuya" << int(AppMode1vsN) << 0 << 1 << 0 << "screenshot_scrawl";
}

void tst_TakeSnapshootView::sentSelection()
{
    QFETCH(QString, source);
    QFETCH(int, appMode);
    QFETCH(int, toChat);
    QFETCH(int, toWhiteboard);
    QFETCH(int, uploads);
    QFETCH(QString, analyticsSource);

    m_context->appMode = AppMode(appMode);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy chat(hub, &NotificationCenter::signal_insertImageToImFromScreenShot);
    QSignalSpy whiteboard(hub, &NotificationCenter::signal_insertImageToScribbleFromScreenShot);
    QSignalSpy chatShown(hub, &NotificationCenter::signal_showSmallClassChatView);
    take(source);
    emit m_view->mask()->selectedSnap(kPattern.topLeft(), kPattern.bottomRight() + QPoint(1, 1));

    QVERIFY(!m_view->isVisible());
    QVERIFY(!m_view->mask()->isVisible());
    QCOMPARE(picturesStored().size(), 1);
    const QString stored = m_home + "/.cache/classdesk/picture/" + picturesStored().first();
    QVERIFY(showsPattern(QImage(stored)));
    QVERIFY(showsPattern(QGuiApplication::clipboard()->image()));
    QCOMPARE(chat.size(), toChat);
    if (toChat)
        QCOMPARE(chat.first(),
                 (QVariantList{
                         picturesStored().first(), kPattern.width(), kPattern.height(), stored}));
    QCOMPARE(whiteboard.size(), toWhiteboard);
    if (toWhiteboard)
        QCOMPARE(whiteboard.first().first().toString(), stored);
    QTRY_COMPARE(m_loopback.server().requests(kLessonUpload).size(), uploads);
    QTRY_COMPARE(m_analytics.lastEvent("PC_screenshot_yes"),
                 AnalyticsTap::Properties({{"screenshot_sou", analyticsSource}}));
    // The chat comes back after a chat screenshot only.
    if (source == QLatin1String("tuya")) {
        QTest::qWait(100);
        QCOMPARE(chatShown.size(), 0);
    } else {
        QTRY_COMPARE(chatShown.size(), 1);
        QCOMPARE(chatShown.first().first().toBool(), true);
    }
}

void tst_TakeSnapshootView::emptySelectionCancels_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("bottomRight");

    QTest::newRow("nothing selected") << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("zero width") << QPoint(100, 100) << QPoint(100, 200);
    QTest::newRow("zero height") << QPoint(100, 100) << QPoint(300, 100);
}

void tst_TakeSnapshootView::emptySelectionCancels()
{
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, bottomRight);

    QSignalSpy chat(NotificationCenter::instance(),
                    &NotificationCenter::signal_insertImageToImFromScreenShot);
    take(QStringLiteral("im"));
    emit m_view->mask()->selectedSnap(topLeft, bottomRight);

    QVERIFY(!m_view->isVisible());
    QTRY_COMPARE(m_analytics.lastEvent("PC_screenshot_no"),
                 AnalyticsTap::Properties({{"screenshot_sou", "screenshot_chat"}}));
    QCOMPARE(m_analytics.lastEvent("PC_screenshot_yes"),
             AnalyticsTap::Properties({{"missing", "PC_screenshot_yes"}}));
    QVERIFY(picturesStored().isEmpty());
    QCOMPARE(chat.size(), 0);
}

void tst_TakeSnapshootView::withoutUserNothingIsStored()
{
    m_context->currentUser = nullptr;
    QSignalSpy chat(NotificationCenter::instance(),
                    &NotificationCenter::signal_insertImageToImFromScreenShot);
    take(QStringLiteral("im"));
    emit m_view->mask()->selectedSnap(kPattern.topLeft(), kPattern.bottomRight());

    QTRY_COMPARE(m_analytics.lastEvent("PC_screenshot_yes"),
                 AnalyticsTap::Properties({{"screenshot_sou", "screenshot_chat"}}));
    QVERIFY(picturesStored().isEmpty());
    QCOMPARE(chat.size(), 0);
    QVERIFY(QGuiApplication::clipboard()->image().isNull());
}

void tst_TakeSnapshootView::saveToDesktop_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("tip");

    QTest::newRow("saved") << true << "The screenshot has been saved to the desktop";
    QTest::newRow("no desktop") << false << "The picture stored failed";
}

void tst_TakeSnapshootView::saveToDesktop()
{
    QFETCH(bool, desktop);
    QFETCH(QString, tip);

    if (desktop)
        QVERIFY(QDir().mkpath(m_home + "/Desktop"));
    DialogAnswerer answerer;
    take(QStringLiteral("tuya"));
    emit m_view->mask()->savepicture(kPattern.topLeft(), kPattern.bottomRight() + QPoint(1, 1));

    QVERIFY(!m_view->isVisible());
    QCOMPARE(answerer.texts(), QStringList{tip});
    const QStringList saved = QDir(m_home + "/Desktop").entryList({"snapshot_*.jpg"});
    QCOMPARE(saved.size(), desktop ? 1 : 0);
    if (desktop)
        QVERIFY(showsPattern(QImage(m_home + "/Desktop/" + saved.first())));
    // Counted only when there was a desktop to save to.
    if (desktop)
        QTRY_COMPARE(m_analytics.lastEvent("PC_screenshot_download"),
                     AnalyticsTap::Properties({{"screenshot_sou", "screenshot_scrawl"}}));
    else
        QCOMPARE(m_analytics.events().count(), 0);
    // Nothing goes to the chat or the private folder.
    QVERIFY(picturesStored().isEmpty());
}

void tst_TakeSnapshootView::newRequestStartsOver()
{
    take(QStringLiteral("im"));
    emit m_view->mask()->selectedSnap(QPoint(0, 0), QPoint(0, 0));
    take(QStringLiteral("tuya"));
    QCOMPARE(m_view->source(), QStringLiteral("tuya"));
    // A request while the window shows: the window is not in the new picture.
    m_view->takeSnapImage(QStringLiteral("im"));
    QVERIFY(!m_view->isVisible());
    QTRY_VERIFY(m_view->isVisible());
    QCOMPARE(m_view->source(), QStringLiteral("im"));
    QCOMPARE(m_view->mask()->selectionTopLeft(), m_view->mask()->selectionBottomRight());
    const QImage shown = m_view->contentLabel()->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), QGuiApplication::primaryScreen()->size());
    QVERIFY(showsPattern(shown.copy(kPattern)));
}

QTEST_MAIN(tst_TakeSnapshootView)
#include "tst_takesnapshootview.moc"
