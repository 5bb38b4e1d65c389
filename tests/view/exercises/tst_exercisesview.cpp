#include "httpserver.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "exerciseswindow.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesview.h"
#include "view/exercises/exercisesviewdragbar.h"
#include "view/headview/dragedgebase.h"
#include "view/mainwindow.h"
#include "view/snapshootview/snaputility.h"

#include <cefmanager.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <optional>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;
const QString kPagePath = QStringLiteral("/exercises/teacher");
const QString kDocument = QStringLiteral(R"({"exerciseId":42,"remainingTime":0})");
const char kUploadPath[] = "/file/upload";
const QByteArray kUploaded
        = R"({"status":"ok","message":"","data":{"name":"n","oss":"https://cdn.test/p.jpg"}})";

// An exercise page as any page in its place must behave: it keeps what the
// client's scripts told it in window.fixture.
const char kPage[] = R"HTML(<!DOCTYPE html><html><head><title>Quiz</title></head><body><script>
window.fixture = { logs: [], photos: [], back: 0, remaining: 12 };
// The client's bridge object is frozen: the page makes its own copy.
var bridge = window.webAdapter = Object.assign({}, window.webAdapter);
bridge.notifyJslog = function (text) { fixture.logs.push(text); };
bridge.photoUploadcallback = function (n, u, w, h) { fixture.photos.push([n, u, w, h]); };
bridge.doGoBack = function () { fixture.back++; };
bridge.getRemainingTime = function () { return fixture.remaining; };
</script></body></html>)HTML";

QList<QStringList> photosOf(const QVariant &value)
{
    QList<QStringList> photos;
    for (const QVariant &photo : value.toList())
        photos << photo.toStringList();
    return photos;
}

const QStringList kNoPhoto{QString(), QString(), QStringLiteral("0"), QStringLiteral("0")};

} // namespace

/*
 * The exercise window with its page bridge and title bar, opened by the
 * exercises manager on a page served on the loopback in the real browser,
 * with a business server on the loopback for the picture uploads: the
 * page's requests and the window's answers, snapshots and uploads with
 * their waits, addresses and titles, and the two-pass close.
 */
class tst_ExercisesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void scriptTexts_data();
    void scriptTexts();
    void photoResultReachesThePageUnchanged();
    void remainingTime_data();
    void remainingTime();
    void remainingTimeOfASilentPage();
    void exerciseFunctionsServeOnlyTheExercisePage();
    void titleBarRequests_data();
    void titleBarRequests();
    void titleBarButtons();
    void pageResize_data();
    void pageResize();
    void whiteboardInsertion_data();
    void whiteboardInsertion();
    void failedLoadAndTitles();
    void blackboardSnapshot_data();
    void blackboardSnapshot();
    void uploadResults();
    void phoneUpload_data();
    void phoneUpload();
    void closing_data();
    void closing();
    void confirmationRunsBesideAShownDialog();

private:
    ExercisesView *openWindow();
    QVariant inPage(const QString &expression) const;
    QPushButton *button(const char *name) const;
    QList<QStringList> photos() const { return photosOf(inPage(QStringLiteral("fixture.photos"))); }
    QStringList echoes() const { return inPage(QStringLiteral("fixture.logs")).toStringList(); }

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_user;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_room;
    QWidget *m_board = nullptr;
    QPointer<ExercisesView> m_view;
    bool m_pageBroken = false;
    // The exercise uploads held back, answered when a test says so.
    QList<HttpServer::Responder> m_heldUploads;
    bool m_holdUploads = false;
};

void tst_ExercisesView::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("exercises.ini"), "[config]\n");
    QVERIFY(m_loopback.listen());
    HttpServer &server = m_loopback.server();
    server.route(kPagePath, [this](const HttpServer::Request &request) {
        if (m_pageBroken)
            return droppedConnection(request);
        HttpServer::Response page;
        page.body = kPage;
        page.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html"));
        return page;
    });
    server.routeDeferred(
            kUploadPath,
            [this](const HttpServer::Request &request, const HttpServer::Responder &responder) {
                if (m_holdUploads && request.formField("provider") == "exercises") {
                    m_heldUploads << responder;
                    return;
                }
                HttpServer::Response answer;
                answer.body = kUploaded;
                responder.send(answer);
            });
}

void tst_ExercisesView::init()
{
    m_context = m_loopback.reset();
    m_context->appId = QStringLiteral("app-1");
    m_user = std::make_unique<User>(QStringLiteral("1001"),
                                    QStringLiteral("Tess"),
                                    QString(),
                                    QStringLiteral("teacher"),
                                    QStringLiteral("tok"),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","roomid":"r1","institutionId":7,"lessonType":0})"));
    m_context->currentClass->setParent(m_context);
    m_context->runTimeState->setMsgChannelConnect(true);
    m_context->setParameter(QStringLiteral("teacherExercisesUrl"),
                            m_loopback.server().url(kPagePath).toString());
    m_mainWindow = std::make_unique<MainWindow>();
    m_room = std::make_unique<QWidget>();
    m_room->resize(800, 600);
    m_board = new QWidget(m_room.get());
    m_room->show();
    m_pageBroken = false;
    m_holdUploads = false;
    m_heldUploads.clear();
    m_loopback.server().clearRequests();
}

void tst_ExercisesView::cleanup()
{
    DialogBase::setModalHook({});
    ExercisesView::setPhotoWaitMs(3000);
    ExercisesCefWebAdapter::setRemainTimeWaitMs(3000);
    ExercisesManager::instance()->closeView();
    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);
    m_room.reset();
    m_mainWindow.reset();
    m_context->currentUser = nullptr;
    m_user.reset();
}

ExercisesView *tst_ExercisesView::openWindow()
{
    m_view = openExercisesWindow(m_board, kDocument);
    return m_view;
}

QVariant tst_ExercisesView::inPage(const QString &expression) const
{
    return evalInPage(m_view->pageAdapter(), expression);
}

QPushButton *tst_ExercisesView::button(const char *name) const
{
    return m_view->titleBar()->findChild<QPushButton *>(QLatin1String(name));
}

void tst_ExercisesView::scriptTexts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty photo result")
            << "photo"
            << "window.webAdapter.photoUploadcallback('', '', '0', '0');";
    QTest::newRow("log line with quotes")
            << "log"
            << R"(window.webAdapter.notifyJslog('receive currentStep(it\'s \\ \"2\"\n)');)";
    QTest::newRow("go back") << "back"
                             << "window.webAdapter.doGoBack()";
}

void tst_ExercisesView::scriptTexts()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    auto *view = new RecordingView;
    auto *bridge = new ExercisesCefWebAdapter(view);
    if (script == "photo")
        bridge->photoUploaded(QString(), QString(), 0, 0);
    else if (script == "log")
        bridge->notifyJslog(QStringLiteral("receive currentStep(it's \\ \"2\"\n)"));
    else
        bridge->doGoBack();
    QCOMPARE(view->scripts, QStringList{expected});
    delete view;
}

void tst_ExercisesView::photoResultReachesThePageUnchanged()
{
    QVERIFY(openWindow());
    const QString name = QStringLiteral("it's a \\ \"photo\"\nof mine.png");
    const QString address = QStringLiteral("https://cdn.test/p.png?q='1'&r=</script>");
    m_view->notifyjsPic(name, address, 640, 480);
    QTRY_COMPARE(photos(), (QList<QStringList>{{name, address, "640", "480"}}));
}

void tst_ExercisesView::remainingTime_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("seconds");
    QTest::newRow("number") << "12" << 12;
    QTest::newRow("number as text") << "'12'" << 12;
    QTest::newRow("not a number") << "'soon'" << 0;
    // The call fails in the page, which then gives no answer: the wait ends.
    QTest::newRow("no function") << "undefined" << 0;
}

void tst_ExercisesView::remainingTime()
{
    QFETCH(QString, answer);
    QFETCH(int, seconds);
    QVERIFY(openWindow());
    if (answer == "undefined")
        inPage(QStringLiteral("webAdapter.getRemainingTime = undefined, true"));
    else
        inPage(QStringLiteral("fixture.remaining = %1, true").arg(answer));

    // A page slow under load still answers within the wait.
    ExercisesCefWebAdapter::setRemainTimeWaitMs(answer == "undefined" ? 300 : kWaitMs);
    std::optional<int> told;
    m_view->pageAdapter()->getRemainTime(this, [&](int value) { told = value; });
    QVERIFY(!told); // the page answers on a later turn
    QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), kWaitMs);
    QCOMPARE(*told, seconds);
}

void tst_ExercisesView::remainingTimeOfASilentPage()
{
    ExercisesCefWebAdapter::setRemainTimeWaitMs(100);
    auto *view = new RecordingView;
    auto *bridge = new ExercisesCefWebAdapter(view);
    std::optional<int> told;
    bridge->getRemainTime(this, [&](int value) { told = value; });
    QTRY_VERIFY(told.has_value());
    QCOMPARE(*told, 0);

    // A receiver gone before the end hears nothing.
    bool heard = false;
    auto receiver = std::make_unique<QObject>();
    bridge->getRemainTime(receiver.get(), [&](int) { heard = true; });
    receiver.reset();
    QTest::qWait(300);
    QVERIFY(!heard);
    delete view;
}

void tst_ExercisesView::exerciseFunctionsServeOnlyTheExercisePage()
{
    QVERIFY(openWindow());
    const QString queries
            = QStringLiteral("[webAdapter.getCurrentUserId(), webAdapter.getCurrentClassId(),"
                             " webAdapter.getCurrentLessonId(), webAdapter.getStartMsg()]");
    QCOMPARE(inPage(queries).toStringList(), (QStringList{"1001", "c1_7", "r1", kDocument}));

    // The same page from another origin gets nothing and drives nothing.
    QUrl elsewhere = m_loopback.server().url(kPagePath);
    elsewhere.setHost(QStringLiteral("localhost"));
    QSignalSpy loaded(m_view->pageAdapter(), &CefWebAdapter::signal_loadSuccess);
    m_view->refreshshowView(elsewhere.toString());
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(inPage(queries).toStringList(), (QStringList{"", "", "", ""}));
    LogCapture log;
    inPage(QStringLiteral("webAdapter.showGoBack(), webAdapter.exerciseEnd(), true"));
    QTRY_VERIFY(log.contains(QStringLiteral("ExercisesCefWebAdapter::exerciseEnd refused")));
    QTest::qWait(100);
    QVERIFY(button("exercisesview_goback")->isHidden());
    QVERIFY(echoes().isEmpty());
}

void tst_ExercisesView::titleBarRequests_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("shown");
    QTest::newRow("show go back") << "showGoBack()"
                                  << "receive showGoBac()"
                                  << "exercisesview_goback" << true;
    QTest::newRow("hide refresh") << "hideRefreshBtn()"
                                  << "receive hideRefreshBtn()"
                                  << "exercisesview_refresh" << false;
    QTest::newRow("hide minimise") << "showMinBtn(false)"
                                   << "receive showMinBtn(0)"
                                   << "exercisesview_min" << false;
    QTest::newRow("hide close") << "disableCloseBtn()"
                                << "receive disableCloseBtn()"
                                << "exercisesview_close" << false;
    QTest::newRow("hide maximise") << "hideMaxResetBtn()"
                                   << "receive hideMaxResetBtn()"
                                   << "exercisesview_max" << false;
}

void tst_ExercisesView::titleBarRequests()
{
    QFETCH(QString, call);
    QFETCH(QString, echo);
    QFETCH(QString, buttonName);
    QFETCH(bool, shown);
    QVERIFY(openWindow());
    QPushButton *target = button(qPrintable(buttonName));
    QCOMPARE(target->isHidden(), shown);

    inPage(QStringLiteral("webAdapter.%1, webAdapter.currentStep('step 2'), true").arg(call));

    QTRY_COMPARE(echoes(), (QStringList{echo, "receive currentStep(step 2)"}));
    QCOMPARE(target->isHidden(), !shown);
    QCOMPARE(m_view->step(), QStringLiteral("step 2"));
}

void tst_ExercisesView::titleBarButtons()
{
    QVERIFY(openWindow());
    button("exercisesview_goback")->click();
    QTRY_COMPARE(inPage(QStringLiteral("fixture.back")).toInt(), 1);

    // Edges resize the window only while it is not maximised.
    button("exercisesview_max")->click();
    QTRY_VERIFY(m_view->isMaximized());
    QVERIFY(!m_view->edgeResizer()->canDragEdge());
    button("exercisesview_reset")->click();
    QTRY_VERIFY(!m_view->isMaximized());
    QVERIFY(m_view->edgeResizer()->canDragEdge());
}

void tst_ExercisesView::pageResize_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("smallest") << QSize(600, 480) << true;
    QTest::newRow("larger") << QSize(700, 520) << true;
    QTest::newRow("too narrow") << QSize(599, 480) << false;
    QTest::newRow("too low") << QSize(600, 479) << false;
}

void tst_ExercisesView::pageResize()
{
    QFETCH(QSize, asked);
    QFETCH(bool, accepted);
    QVERIFY(openWindow());
    QCOMPARE(m_view->size(), QSize(600, 560));

    inPage(QStringLiteral("webAdapter.resizewindow(%1, %2), true")
                   .arg(asked.width())
                   .arg(asked.height()));

    const QString echo
            = QStringLiteral("receive resizewindow(%1,%2)").arg(asked.width()).arg(asked.height());
    QTRY_COMPARE(echoes(), QStringList{echo});
    QCOMPARE(m_view->size(), accepted ? asked : QSize(600, 560));
}

void tst_ExercisesView::whiteboardInsertion_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("inserted");
    QTest::newRow("10 characters") << "https://a/" << true;
    QTest::newRow("9 characters") << "https://a" << false;
}

void tst_ExercisesView::whiteboardInsertion()
{
    QFETCH(QString, address);
    QFETCH(bool, inserted);
    QVERIFY(openWindow());
    QSignalSpy insertions(NotificationCenter::instance(),
                          &NotificationCenter::signal_scribbleInsertRemoteImage);

    inPage(QStringLiteral("webAdapter.insertToScribble('%1', 'p.png'), true").arg(address));

    QTRY_COMPARE(echoes(), QStringList{"receive insertToScribble(" + address + ",p.png)"});
    QCOMPARE(insertions.count(), inserted ? 1 : 0);
    if (inserted)
        QCOMPARE(insertions.at(0).at(0).toString(), address);
}

void tst_ExercisesView::failedLoadAndTitles()
{
    QVERIFY(openWindow());
    QCOMPARE(m_view->styleSheet(), QStringLiteral("#ExercisesView{background-color:#FFFFFF;};"));
    const QString exercise = m_view->pageUrl();
    QVERIFY(exercise.startsWith(m_loopback.server().url(kPagePath).toString()));
    QLabel *title = m_view->titleBar()->findChild<QLabel *>("exercisesViewDragBar_title_mac");
    QTRY_COMPARE(title->text(), QStringLiteral("Quiz"));
    inPage(QStringLiteral("document.title = '', true"));
    QTest::qWait(200);
    QCOMPARE(title->text(), QStringLiteral("Quiz"));

    // The failure page is shown but never becomes the window's address.
    m_pageBroken = true;
    QSignalSpy failed(m_view->pageAdapter(), &CefWebAdapter::signal_loadFailed);
    m_view->refreshshowView(QString());
    QVERIFY(failed.wait(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_view->browserView()->url().startsWith("data:text/html;base64,"),
                             kWaitMs);
    QCOMPARE(m_view->pageUrl(), exercise);

    // Refresh opens the exercise page again.
    m_pageBroken = false;
    QSignalSpy loaded(m_view->pageAdapter(), &CefWebAdapter::signal_loadSuccess);
    button("exercisesview_refresh")->click();
    QVERIFY(loaded.wait(kWaitMs));
    QCOMPARE(m_view->browserView()->url(), exercise);
}

void tst_ExercisesView::blackboardSnapshot_data()
{
    QTest::addColumn<QString>("board"); // what the board does with the snapshot
    QTest::addColumn<QStringList>("photo");
    QTest::newRow("saved") << "saved"
                           << QStringList{"screenshot.png", "https://cdn.test/p.jpg", "32", "16"};
    QTest::newRow("save failed") << "failed" << kNoPhoto;
    QTest::newRow("no answer, then a late one") << "late" << kNoPhoto;
}

void tst_ExercisesView::blackboardSnapshot()
{
    QFETCH(QString, board);
    QFETCH(QStringList, photo);
    ExercisesView::setPhotoWaitMs(board == "late" ? 200 : kWaitMs);
    QVERIFY(openWindow());
    const QString path = ExercisesView::blackboardSnapshotPath();
    TestEnvironment::writeFile(path, "an older snapshot");

    inPage(QStringLiteral("webAdapter.screenShot(), true"));
    QTRY_COMPARE(echoes(), QStringList{"receive screenShot()"});
    // The previous snapshot is gone before the board saves the new one.
    QVERIFY(!QFile::exists(path));
    NotificationCenter *center = NotificationCenter::instance();
    QImage picture(32, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path));
    if (board == "saved")
        Q_EMIT center->signal_saveBlackboardend(path);
    else if (board == "failed")
        Q_EMIT center->signal_saveBlackboardend(QString());

    QTRY_COMPARE_WITH_TIMEOUT(photos(), QList<QStringList>{photo}, kWaitMs);
    if (board == "late") {
        LogCapture log;
        Q_EMIT center->signal_saveBlackboardend(path);
        QVERIFY(log.contains(QStringLiteral("saveBlackboardend timeout")));
    }
    QTest::qWait(200);
    QCOMPARE(m_loopback.server().requests(kUploadPath).size(), board == "saved" ? 1 : 0);
    QCOMPARE(photos().size(), 1);
}

void tst_ExercisesView::uploadResults()
{
    ExercisesView::setPhotoWaitMs(kWaitMs);
    m_holdUploads = true;
    QVERIFY(openWindow());
    const QString path = TestEnvironment::freshDir("photos") + "/answer.png";
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(path));
    QSignalSpy finished(m_context->businessService, &BusinessService::signal_UploadpicFinished);

    // A chat picture's result, while the answer photo is on its way, is not
    // the page's.
    m_view->slot_uploadPic(QStringLiteral("answer.png"), path);
    QTRY_COMPARE(m_heldUploads.size(), 1);
    sendpicByChat(QStringLiteral("chat.png"), 10, 10, path, nullptr);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.last().at(0).toString(), QStringLiteral("im"));
    QTest::qWait(100);
    QVERIFY(photos().isEmpty());

    HttpServer::Response answer;
    answer.body = kUploaded;
    m_heldUploads.takeFirst().send(answer);
    QTRY_COMPARE_WITH_TIMEOUT(
            photos(),
            (QList<QStringList>{{"answer.png", "https://cdn.test/p.jpg", "40", "30"}}),
            kWaitMs);

    // An answer that comes after the wait finds the page told already.
    ExercisesView::setPhotoWaitMs(200);
    m_view->slot_uploadPic(QStringLiteral("answer.png"), path);
    QTRY_COMPARE(m_heldUploads.size(), 1);
    QTRY_COMPARE(photos().size(), 2);
    QCOMPARE(photos().last(), kNoPhoto);
    m_heldUploads.takeFirst().send(answer);
    QVERIFY(finished.wait(kWaitMs));
    QTest::qWait(100);
    QCOMPARE(photos().size(), 2);
}

void tst_ExercisesView::phoneUpload_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QSize>("size");
    QTest::newRow("remote address") << "remote" << QSize(0, 0);
    QTest::newRow("picture in our cache") << "cache" << QSize(24, 12);
    QTest::newRow("file elsewhere") << "elsewhere" << QSize(0, 0);
}

void tst_ExercisesView::phoneUpload()
{
    QFETCH(QString, where);
    QFETCH(QSize, size);
    QVERIFY(openWindow());
    QString address = QStringLiteral("https://cdn.test/phone.png");
    if (where != "remote") {
        const QString folder
                = where == "cache" ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                   : TestEnvironment::freshDir("elsewhere");
        QVERIFY(QDir().mkpath(folder));
        QImage picture(24, 12, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(folder + "/phone.png"));
        address = QUrl::fromLocalFile(folder + "/phone.png").toString();
    }

    Q_EMIT NotificationCenter::instance()->signal_scanQRCodeUpload(address);

    const QStringList expected{"scanQRcodeupload.png",
                               address,
                               QString::number(size.width()),
                               QString::number(size.height())};
    QTRY_COMPARE(photos(), QList<QStringList>{expected});
}

void tst_ExercisesView::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the manager closes it") << "close";
    QTest::newRow("close button") << "button";
    QTest::newRow("the page closes it") << "page";
}

void tst_ExercisesView::closing()
{
    QFETCH(QString, how);
    QVERIFY(openWindow());
    QVERIFY(m_view->roomMask());
    // The mask dims the board's parent, the room.
    QVERIFY(m_view->roomMask()->isVisible());
    QCOMPARE(m_view->roomMask()->parentWidget(), m_room.get());
    QCOMPARE(m_view->roomMask()->geometry(), m_room->rect());
    QSignalSpy next(ExercisesManager::instance(), &ExercisesManager::signal_showview);
    QPointer<ExercisesMask> mask = m_view->roomMask();

    if (how == "close") {
        QVERIFY(!m_view->close());
        // The first pass hides the window and waits for the browser.
        QVERIFY(m_view);
        QVERIFY(!m_view->isVisible());
        QVERIFY(!m_view->browserView());
        QCOMPARE(next.count(), 1);
    } else if (how == "button") {
        QPushButton *close = button("exercisesview_close");
        close->click();
        QVERIFY(close->isEnabled()); // the close went ahead
    } else {
        // Not awaited: the window may be gone before the script's value.
        m_view->pageAdapter()->eval(QStringLiteral("webAdapter.closeWindow()"));
    }

    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);
    QCOMPARE(next.count(), 2);
    QVERIFY(mask.isNull());
    QVERIFY(!MainWindow::mainWindow->shownDialog());
}

void tst_ExercisesView::confirmationRunsBesideAShownDialog()
{
    QWidget shown;
    m_mainWindow->onDialogShown(&shown);
    int runs = 0;
    DialogBase::setModalHook([&runs](QDialog *dialog) {
        ++runs;
        dialog->done(5);
    });

    std::unique_ptr<ConfirmDialog> plain(
            ConfirmDialog::createInst(nullptr, ConfirmDlg_OkCancel, true, {}, {}));
    QCOMPARE(plain->exec(), 0);
    QCOMPARE(runs, 0);

    std::unique_ptr<ExercisesConfirmDialog> exercises(
            ExercisesConfirmDialog::createInst(nullptr, ConfirmDlg_OkCancel, true, {}, {}));
    QCOMPARE(exercises->exec(), 5);
    QCOMPARE(runs, 1);
    QCOMPARE(m_mainWindow->shownDialog(), &shown);
    m_mainWindow->onDialogShown(nullptr);
}

QTEST_MAIN(tst_ExercisesView)
#include "tst_exercisesview.moc"
