#include "analyticstap.h"
#include "httpserver.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "exerciseswindow.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/confirmdialog.h"
#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesminview.h"
#include "view/exercises/exercisessmallview.h"
#include "view/exercises/exercisesstudentview.h"
#include "view/exercises/exercisesteacherview.h"
#include "view/exercises/exercisesviewdragbar.h"
#include "view/exercises/photouploadwidagt.h"
#include "view/mainwindow.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;
const QString kTeacherPath = QStringLiteral("/exercises/teacher");
const QString kStudentPath = QStringLiteral("/exercises/student");
const QString kMiniPath = QStringLiteral("/exercises/mini");
const QString kDocument = QStringLiteral(R"({"exerciseId":42,"remainingTime":0})");

// An exercise page as any page in its place must behave.
const char kPage[] = R"HTML(<!DOCTYPE html><html><head><title>Quiz</title></head><body><script>
window.fixture = { logs: [] };
var bridge = window.webAdapter = Object.assign({}, window.webAdapter);
bridge.notifyJslog = function (text) { fixture.logs.push(text); };
bridge.photoUploadcallback = function () {};
bridge.doGoBack = function () {};
bridge.getRemainingTime = function () { return 75; };
</script></body></html>)HTML";

} // namespace

/*
 * The teacher's and the student's exercise windows and the student's small
 * window, opened by the exercises manager with its own windows on pages
 * served on the loopback in the real browser, with the analytics sink on
 * the loopback: minimising and closing, the student's confirmation and
 * photo answer, and the small window's placement, page choices and retries.
 */
class tst_ExercisesRoles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void teacherPageType_data();
    void teacherPageType();
    void teacherMinimisesIntoTheBar();
    void pageSizeFitsTheScreen();
    void studentCloseDuringCountdown_data();
    void studentCloseDuringCountdown();
    void studentPhotoAnswerCoversThePageAndEnds_data();
    void studentPhotoAnswerCoversThePageAndEnds();
    void smallViewPlacement();
    void smallViewPageChoices_data();
    void smallViewPageChoices();
    void smallViewGivesUpAfterFiveFailedLoads();

private:
    void setUser(const QString &type);
    ExercisesView *openWindow();
    // A small window of the manager's kind with its page loaded.
    ExercisesSmallView *openSmallView(const QString &path);
    QPushButton *button(const char *name) const;

    LoopbackContext m_loopback;
    AnalyticsTap m_analytics;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_user;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_room;
    QWidget *m_board = nullptr;
    QPointer<ExercisesView> m_view;
    QPointer<ExercisesSmallView> m_small;
};

void tst_ExercisesRoles::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("exercises.ini"), "[config]\n");
    QVERIFY(m_loopback.listen());
    QVERIFY(m_analytics.start());
    for (const QString &path : {kTeacherPath, kStudentPath, kMiniPath}) {
        m_loopback.server().route(path, [](const HttpServer::Request &) {
            HttpServer::Response page;
            page.body = kPage;
            page.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html"));
            return page;
        });
    }
}

void tst_ExercisesRoles::cleanupTestCase()
{
    m_analytics.stop();
}

void tst_ExercisesRoles::init()
{
    m_context = m_loopback.reset();
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","roomid":"r1","institutionId":7,"lessonType":0})"));
    m_context->currentClass->setParent(m_context);
    m_context->runTimeState->setMsgChannelConnect(true);
    m_context->setParameter(QStringLiteral("teacherExercisesUrl"),
                            m_loopback.server().url(kTeacherPath).toString());
    m_context->setParameter(QStringLiteral("studentExercisesUrl"),
                            m_loopback.server().url(kStudentPath).toString());
    setUser(QStringLiteral("teacher"));
    m_mainWindow = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_room = std::make_unique<QWidget>();
    m_room->resize(800, 600);
    m_board = new QWidget(m_room.get());
    m_room->show();
    m_analytics.clear();
}

void tst_ExercisesRoles::cleanup()
{
    DialogBase::setModalHook({});
    ExercisesSmallView::setRetryDelayMs(1000);
    ExercisesManager *manager = ExercisesManager::instance();
    manager->stopTimer();
    manager->closeView();
    if (m_small)
        m_small->close();
    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull() && m_small.isNull(), kWaitMs);
    ToastTipManager::instance()->uninit();
    m_room.reset();
    m_mainWindow.reset();
    m_context->currentUser = nullptr;
    m_user.reset();
}

void tst_ExercisesRoles::setUser(const QString &type)
{
    m_user = std::make_unique<User>(QStringLiteral("1001"),
                                    QStringLiteral("Tess"),
                                    QString(),
                                    type,
                                    QStringLiteral("tok"),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
}

ExercisesView *tst_ExercisesRoles::openWindow()
{
    m_view = openExercisesWindow(m_board, kDocument);
    return m_view;
}

QPushButton *tst_ExercisesRoles::button(const char *name) const
{
    return m_view->titleBar()->findChild<QPushButton *>(QLatin1String(name));
}

ExercisesSmallView *tst_ExercisesRoles::openSmallView(const QString &path)
{
    m_small = new ExercisesSmallView(nullptr, true);
    m_small->openUrl(m_loopback.server().url(path).toString());
    QSignalSpy loaded(m_small->pageAdapter(), &CefWebAdapter::signal_loadSuccess);
    if (!loaded.wait(kWaitMs))
        qWarning("the small window's page did not load");
    return m_small;
}

void tst_ExercisesRoles::teacherPageType_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("pagetype"); // null: no entry
    QTest::newRow("create before list") << "https://p/?page=list&page=create"
                                        << "2";
    QTest::newRow("list") << "https://p/?page=list"
                          << "1";
    QTest::newRow("detail") << "https://p/?page=detail"
                            << "3";
    QTest::newRow("case counts") << "https://p/?page=Create" << QString();
    QTest::newRow("none") << "https://p/?page=other" << QString();
}

void tst_ExercisesRoles::teacherPageType()
{
    QFETCH(QString, address);
    QFETCH(QString, pagetype);
    const QMap<QString, QString> properties = ExercisesTeacherView::pageTypeProperties(address);
    if (pagetype.isNull())
        QVERIFY(properties.isEmpty());
    else
        QCOMPARE(properties, (QMap<QString, QString>{{"pagetype", pagetype}}));
}

void tst_ExercisesRoles::teacherMinimisesIntoTheBar()
{
    QVERIFY(openWindow());
    QVERIFY(qobject_cast<ExercisesTeacherView *>(m_view));
    QPushButton *minimise = button("exercisesview_min");
    QVERIFY(minimise && minimise->isVisibleTo(m_view->titleBar()));

    minimise->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);
    ExercisesMinView *bar = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((bar = m_mainWindow->findChild<ExercisesMinView *>()), kWaitMs);
    // The page told the time left; the bar counts it down.
    QVERIFY(bar->remainingTime() <= 75 && bar->remainingTime() >= 70);
    QVERIFY(bar->tickTimer() && bar->tickTimer()->isActive());

    QTRY_COMPARE(m_analytics.events().count(), 1);
    QCOMPARE(m_analytics.events().at(0).at(0).toString(), QStringLiteral("PC_Exercises_Minimize"));
    QCOMPARE(m_analytics.lastEvent(QStringLiteral("PC_Exercises_Shut")),
             (AnalyticsTap::Properties{{"missing", "PC_Exercises_Shut"}}));

    // Restoring opens the exercise window again.
    QPointer<ExercisesMinView> guard(bar);
    bar->restoreButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
            !QApplication::topLevelWidgets().isEmpty() &&
                    [] {
                        for (QWidget *w : QApplication::topLevelWidgets())
                            if (qobject_cast<ExercisesTeacherView *>(w) && w->isVisible())
                                return true;
                        return false;
                    }(),
            kWaitMs);
}

void tst_ExercisesRoles::pageSizeFitsTheScreen()
{
    QVERIFY(openWindow());
    const QSize screen = m_view->screen()->availableGeometry().size();
    Q_EMIT m_view->pageAdapter()->signal_resizeWindow(2000000000, 2000000000);
    QTRY_COMPARE(m_view->size(), screen);
}

void tst_ExercisesRoles::studentCloseDuringCountdown_data()
{
    QTest::addColumn<bool>("countdown");
    // "ok", "cancel"; "closed": the window is closed under the dialog; empty:
    // no dialog expected
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("closes");
    // The page said "Submitted successfully" before the close.
    QTest::addColumn<bool>("answerSent");
    QTest::newRow("no countdown") << false << QString() << true << false;
    QTest::newRow("countdown, cancel") << true << "cancel" << false << false;
    QTest::newRow("countdown, ok") << true << "ok" << true << false;
    QTest::newRow("countdown, closed meanwhile") << true << "closed" << true << false;
    QTest::newRow("countdown, answer sent") << true << QString() << true << true;
}

void tst_ExercisesRoles::studentCloseDuringCountdown()
{
    QFETCH(bool, countdown);
    QFETCH(QString, chosen);
    QFETCH(bool, closes);
    QFETCH(bool, answerSent);
    setUser(QStringLiteral("student"));
    QVERIFY(openWindow());
    QVERIFY(qobject_cast<ExercisesStudentView *>(m_view));
    if (answerSent) {
        auto *page = m_view->findChild<ExercisesCefWebAdapter *>();
        QVERIFY(page);
        evalInPage(page, QStringLiteral("window.webAdapter.showStudentSubmitOKToast(), 1"));
        // The window's echo tells the page the call was taken.
        QTRY_VERIFY_WITH_TIMEOUT(
                evalInPage(page, "fixture.logs.indexOf('receive showStudentSubmitToast()') >= 0")
                        .toBool(),
                kWaitMs);
    }
    QVERIFY(!button("exercisesview_min")->isVisibleTo(m_view->titleBar()));
    if (countdown)
        Q_EMIT ExercisesManager::instance()->signal_startTimer(600);
    QStringList asked;
    DialogBase::setModalHook([&asked, chosen](QDialog *dialog) {
        auto *confirm = qobject_cast<ConfirmDialog *>(dialog);
        asked << (confirm ? confirm->text() : QStringLiteral("?"));
        if (chosen == "closed") {
            ExercisesManager::instance()->closeView();
            return;
        }
        QPushButton *pressed = dialog->findChild<QPushButton *>(
                chosen == "ok" ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
        if (pressed)
            pressed->click();
        else
            dialog->done(0);
    });

    QPushButton *close = button("exercisesview_close");
    close->click();
    if (closes) {
        QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);
    } else {
        QTest::qWait(0);
        QVERIFY(m_view && m_view->isVisible());
        QVERIFY(close->isEnabled());
    }
    QCOMPARE(asked.size(), chosen.isEmpty() ? 0 : 1);
    if (!asked.isEmpty())
        QCOMPARE(asked.first(), QStringLiteral("Did not submit an answer, do you want to close?"));
    QTRY_COMPARE(m_analytics.lastEvent(QStringLiteral("PC_Exercises_Student_Shut")),
                 (AnalyticsTap::Properties{{"pagetype", "1"}}));
}

void tst_ExercisesRoles::studentPhotoAnswerCoversThePageAndEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("go back") << "back";
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("page refreshed") << "reload";
}

void tst_ExercisesRoles::studentPhotoAnswerCoversThePageAndEnds()
{
    QFETCH(QString, ending);
    setUser(QStringLiteral("student"));
    ExercisesManager::instance()->setShowPhotoUpload(true);
    QVERIFY(openWindow());
    auto *student = qobject_cast<ExercisesStudentView *>(m_view);
    QVERIFY(student);
    // The choice made in the small window lands in the photo answer at once.
    QPointer<photoUploadWidagt> photo = student->photoAnswer();
    QVERIFY(photo);
    QVERIFY(!ExercisesManager::instance()->getShowPhotoUpload());
    QCOMPARE(photo->getWindowLevel(), m_view->getWindowLevel() + 1);
    QCOMPARE(photo->size(), m_view->browserView()->size());
    QCOMPARE(photo->pos(), m_view->browserView()->mapToGlobal(QPoint()));
    QVERIFY(button("exercisesview_goback")->isVisibleTo(m_view->titleBar()));
    // Styled as the exercise sheet says: white, the start button blue.
    const auto colourOf = [](QWidget *widget, const QPoint &at) {
        return widget->grab().toImage().pixelColor(at);
    };
    auto *start = photo->findChild<QPushButton *>(QStringLiteral("photoUploadWidagt_start"));
    QVERIFY(start);
    QCOMPARE(colourOf(photo, QPoint(1, 1)), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(colourOf(start, QPoint(3, start->height() / 2)), QColor(0x52, 0x80, 0xFB));

    // Asked again, the same widget stays; a resize keeps it over the page.
    student->slot_photoUpload();
    QCOMPARE(student->photoAnswer(), photo.data());
    m_view->resize(m_view->width() + 40, m_view->height() + 30);
    QTRY_COMPARE(photo->size(), m_view->browserView()->size());
    QCOMPARE(photo->pos(), m_view->browserView()->mapToGlobal(QPoint()));

    if (ending == "back")
        button("exercisesview_goback")->click();
    else if (ending == "refresh")
        button("exercisesview_refresh")->click();
    else
        m_view->refreshshowView(QString());
    QTRY_VERIFY(photo.isNull());
    QVERIFY(!student->photoAnswer());
    QVERIFY(!button("exercisesview_goback")->isVisibleTo(m_view->titleBar()));
}

void tst_ExercisesRoles::smallViewPlacement()
{
    QWidget panel;
    panel.setGeometry(50, 60, 700, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(openSmallView(kMiniPath));
    m_small->setMaximumHeight(20);
    m_small->placeOver(&panel);
    const QPoint corner = panel.mapToGlobal(QPoint());
    QCOMPARE(m_small->geometry(), QRect(corner.x(), corner.y() + 400 - 50, 700, 50));
    QCOMPARE(m_small->browserView()->geometry(), QRect(0, 0, 700, 50));
}

void tst_ExercisesRoles::smallViewPageChoices_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("result") << "showResult";
    QTest::newRow("photo") << "photoUpload";
}

void tst_ExercisesRoles::smallViewPageChoices()
{
    QFETCH(QString, call);
    m_context->setParameter(QStringLiteral("studentExercisesUrl"),
                            m_loopback.server().url(kMiniPath).toString());
    setUser(QStringLiteral("student"));
    QVERIFY(openSmallView(kMiniPath));
    QSignalSpy result(m_small.data(), &ExercisesSmallView::signal_showResult);
    QSignalSpy photo(m_small.data(), &ExercisesSmallView::signal_showPhotoUpload);
    m_small->show();
    evalInPage(m_small->pageAdapter(), QStringLiteral("window.webAdapter.%1(), 1").arg(call));
    QSignalSpy &chosen = call == "showResult" ? result : photo;
    QSignalSpy &other = call == "showResult" ? photo : result;
    QTRY_VERIFY_WITH_TIMEOUT(m_small.isNull(), kWaitMs);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(other.count(), 0);
}

void tst_ExercisesRoles::smallViewGivesUpAfterFiveFailedLoads()
{
    ExercisesSmallView::setRetryDelayMs(10);
    m_small = new ExercisesSmallView(nullptr, true);
    // Nothing listens on port 1 of the loopback.
    m_small->openUrl(QStringLiteral("http://127.0.0.1:1/exercises/mini"));
    m_small->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_small.isNull(), kWaitMs);
    const QList<int> toasts = ToastTipManager::instance()->shownToastIds();
    QCOMPARE(toasts.size(), 1);
    QVERIFY(toastShowsTextOf(QStringLiteral("exercisesminopenfailed")));
}

QTEST_MAIN(tst_ExercisesRoles)
#include "tst_exercisesroles.moc"
