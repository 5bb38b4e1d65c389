#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "profile.h"
#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/animationbutton.h"
#include "view/common/basepopupview.h"
#include "view/common/giflabel.h"
#include "view/common/pngaanimation.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/confirmdialog.h"
#include "view/dialogenterclassroom.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/schedulepage.h"

#include <cefmanager.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

// A picture named in a style sheet, quoted or not.
const QRegularExpression kUrl(QStringLiteral(R"(url\(\s*['"]?([^'")]+?)['"]?\s*\))"));

// ":icon/x" names the resource ":/icon/x", as Qt reads it.
QString resourcePath(QString path)
{
    if (path.startsWith(QLatin1Char(':')) && !path.startsWith(QLatin1String(":/")))
        path.insert(1, QLatin1Char('/'));
    return path;
}

bool resolves(const QString &path)
{
    const QString file = resourcePath(path);
    if (file.endsWith(QLatin1String(".pnga")))
        return PngaAnimation().load(file);
    // A style names some pictures without their suffix: the image reader
    // then tries each format's suffix, as the style's loading does.
    return QImageReader(file).canRead();
}

// The widget's place among its parents, as object names (or class names).
QString placeOf(const QWidget *widget)
{
    QStringList names;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
        if (w->isWindow())
            break;
    }
    return names.join(QLatin1Char('/'));
}

/*
 * Every picture the widgets under the roots (windows they own included) and
 * the application's style sheet name: in style sheets, as label movies, as
 * the GIF of a GIF label. Each one that does not resolve to a
 * readable picture is listed with where it is named.
 */
QStringList missingPictures(const QList<QWidget *> &roots)
{
    QStringList missing;
    QSet<QString> seen;
    const auto check = [&](const QString &path, const QString &where) {
        if (path.isEmpty() || seen.contains(path + where))
            return;
        seen.insert(path + where);
        if (!resolves(path))
            missing.append(QStringLiteral("%1 (%2)").arg(path, where));
    };
    const auto checkSheet = [&](const QString &sheet, const QString &where) {
        auto matches = kUrl.globalMatch(sheet);
        while (matches.hasNext())
            check(matches.next().captured(1), where);
    };
    checkSheet(qApp->styleSheet(), QStringLiteral("application style sheet"));
    for (QWidget *root : roots) {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (const QWidget *widget : qAsConst(widgets)) {
            checkSheet(widget->styleSheet(), placeOf(widget));
            if (const auto *gif = qobject_cast<const GifLabel *>(widget))
                check(gif->gifPath(), placeOf(widget));
            if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->movie())
                check(label->movie()->fileName(), placeOf(widget));
        }
    }
    return missing;
}

// Whether a style sheet gives the button a picture: its own sheet with any
// image, or a sheet above it (its windows' or the application's) with an
// image in a rule for its object name.
bool styledWithPicture(const QAbstractButton *button)
{
    const QRegularExpression anyImage(QStringLiteral("image\\s*:"));
    if (button->styleSheet().contains(anyImage))
        return true;
    if (button->objectName().isEmpty())
        return false;
    // The name whole: "#closeButton" is no rule for "#closeButton-black".
    const QRegularExpression rule(QStringLiteral("#%1(?![\\w-])[^{]*\\{[^}]*image\\s*:")
                                          .arg(QRegularExpression::escape(button->objectName())));
    for (const QWidget *above = button->parentWidget(); above; above = above->parentWidget()) {
        if (above->styleSheet().contains(rule))
            return true;
    }
    return qApp->styleSheet().contains(rule);
}

// Whether a label of the button's own shows a picture (an icon-and-text
// button draws its icon so).
bool pictureInLabel(const QAbstractButton *button)
{
    for (const QLabel *label : button->findChildren<QLabel *>()) {
        if (label->isVisibleTo(button) && !label->pixmap(Qt::ReturnByValue).isNull())
            return true;
    }
    return false;
}

// Buttons under the roots that name no picture and no text: they draw
// nothing a user can tell apart. A button counts once its panel shows: one
// hidden only with its panel is looked at too.
QStringList blankButtons(const QList<QWidget *> &roots)
{
    QStringList blank;
    for (QWidget *root : roots) {
        const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
        for (const QAbstractButton *button : buttons) {
            if (!button->isHidden() && button->text().isEmpty() && button->icon().isNull()
                && !styledWithPicture(button) && !pictureInLabel(button))
                blank.append(QStringLiteral("a button without picture (%1)").arg(placeOf(button)));
        }
    }
    return blank;
}

// Fails with every problem named, one a line.
bool noneOf(const QStringList &problems)
{
    for (const QString &problem : problems)
        qWarning().noquote() << problem;
    return problems.isEmpty();
}

} // namespace

/*
 * The pictures of what a user meets: the start page window, the class room of
 * each role and class type with its top bar, tool bars and buttons while the
 * class runs, and the common dialogs and toasts. Names built at run time
 * count as much as literal ones: each must name a picture the program holds.
 */
class tst_UiPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startPage();
    void classRooms_data();
    void classRooms();
    void dialogsAndToasts();

private:
    void setUser(const QString &type);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<LoopbackImSession> m_session;
};

void tst_UiPictures::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    // Every tool-bar button the feature profile can ask for, in every class
    // mode: each names its picture.
    TestEnvironment::writeResource(
            "profile.ini",
            R"({"default": {"ui": {"controlBar": {"buttons": ["muteAllAudio", "authorizeAll",)"
            R"( "rewardAll", "cloudbox", "studentRank", "shareScreen", "saveblackboard",)"
            R"( "message", "openLocalMedia"]}}}})");
    QVERIFY(!Profile::instance()->getStringArray("ui.controlBar.buttons").isEmpty());
    loadShippedUiTables(QStringLiteral("en"));
    qApp->setStyleSheet(applicationStyleSheet());
    QVERIFY(m_loopback.listen());
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    MainViewsCenter::initialize();
}

void tst_UiPictures::cleanupTestCase()
{
    MainViewsCenter::uninitialize();
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_UiPictures::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
}

void tst_UiPictures::startPage()
{
    m_context = m_loopback.reset();
    // Started by the user, it shows the start page.
    m_context->setParameter(QStringLiteral("startMode"), QStringLiteral("web"));
    auto page = std::make_unique<SchedulePage>(nullptr);
    page->show();
    const QStringList problems = missingPictures({page.get()}) + blankButtons({page.get()});
    page.reset();
    delete MainWindow::mainWindow;
    QVERIFY2(noneOf(problems), "pictures missing");
}

void tst_UiPictures::classRooms_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("sameCity");
    const QString group = QStringLiteral("largeGroupClass");
    for (const char *role : {"teacher", "student", "assistant"}) {
        const QString tag = QString::fromLatin1(role) + QLatin1Char(' ');
        QTest::newRow(qPrintable(tag + "one-to-one")) << role << 1 << "" << false;
        QTest::newRow(qPrintable(tag + "one-to-N")) << role << 2 << "" << false;
        QTest::newRow(qPrintable(tag + "large class")) << role << 3 << "" << false;
        QTest::newRow(qPrintable(tag + "small class")) << role << 4 << "" << false;
        QTest::newRow(qPrintable(tag + "large-group class")) << role << 4 << group << false;
        QTest::newRow(qPrintable(tag + "same-city class")) << role << 4 << group << true;
    }
}

void tst_UiPictures::classRooms()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, sameCity);
    DialogAnswerer answerer;
    auto mainWindow = std::make_unique<MainWindow>();
    mainWindow->resize(1280, 720);
    ToastTipManager::instance()->init(mainWindow.get());
    m_context = m_loopback.reset();
    setUser(role);
    // The role's class policy, as entering the class makes it.
    if (role == QLatin1String("teacher"))
        m_context->classController = new TeacherClassController(m_context);
    else if (role == QLatin1String("assistant"))
        m_context->classController = new AssistantClassController(m_context);
    else
        m_context->classController = new StudentClassController(m_context);
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = 1;
    m_context->appMode = appMode;
    m_context->smallClassMode = smallClassMode;
    m_context->currentClass->sameCity = sameCity;
    // The user is in the first of the class's groups, which shows its mark.
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    for (const char *id : {"1", "2", "3", "4"})
        groups->addUser(
                id, QStringLiteral("Group %1").arg(id), "1", id == QLatin1String("1") ? "me" : id);
    groups->distributeGroupIcon();

    auto *page = new ClassRoomPage(mainWindow.get());
    page->resize(1280, 720);
    page->setup();
    mainWindow->show();
    page->show();
    // The class runs: the buttons of an ongoing class show.
    Q_EMIT page->getClassBoard()->signal_ready();
    m_context->currentClass->status = 2;
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    Q_EMIT groups->signal_updateGroup();
    // Panels made on demand are looked at once shown: the note board.
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    QStringList problems = missingPictures({mainWindow.get()}) + blankButtons({mainWindow.get()});
    // A raised hand plays its animation.
    if (auto *hand = page->findChild<AnimationButton *>(QStringLiteral("HandsUpButton"))) {
        Q_EMIT hand->pressed();
        if (!hand->isPlaying())
            problems.append(QStringLiteral("the hands-up animation does not play"));
    }
    delete page;
    ToastTipManager::instance()->uninit();
    mainWindow.reset();
    groups->reset();
    UserManager::soleInstance->reset();
    QVERIFY2(noneOf(problems), "pictures missing");
}

void tst_UiPictures::dialogsAndToasts()
{
    m_context = m_loopback.reset();
    MainWindow mainWindow;
    mainWindow.resize(1280, 720);
    mainWindow.show();
    ToastTipManager *toasts = ToastTipManager::instance();
    toasts->init(&mainWindow);
    toasts->makeToast(ToastTip_Manual, QStringLiteral("reconnecting"), 0, nullptr);
    toasts->makeToast(ToastTip_Auto, QStringLiteral("muteallaudiotip"), 60000, nullptr);
    ManualToastAction *action = toasts->createManualToastAction(QStringLiteral("pictures"), "OK");
    toasts->makeToast(ToastTip_Action, QStringLiteral("teacherPausedScreenshare"), 0, action);

    std::unique_ptr<ConfirmDialog> question(ConfirmDialog::createInst(
            &mainWindow, ConfirmDlg_OkCancel, true, {QStringLiteral("Later")}, {}));
    question->setText(QStringLiteral("Save the board?"));
    question->show();
    std::unique_ptr<ConfirmDialogWidthTime> countdown(
            ConfirmDialogWidthTime::createInst(&mainWindow, ConfirmDlg_OkCancel, true, {}, {}));
    countdown->setWaitTime(10);
    countdown->show();
    DialogEnterClassRoom form(&mainWindow);
    form.show();

    const QList<QWidget *> windows{&mainWindow, question.get(), countdown.get(), &form};
    const QStringList problems = missingPictures(windows) + blankButtons(windows);
    toasts->uninit();
    QVERIFY2(noneOf(problems), "pictures missing");
}

QTEST_MAIN(tst_UiPictures)
#include "tst_uipictures.moc"
