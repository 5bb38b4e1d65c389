#include "boardprobe.h"
#include "classboardfixture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/courswarejspenetrate/courswarejspenetrateimsession.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "modules/tab-bar/tabitemwidget.h"
#include "notificationcenter.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"
#include "view/pagecontrol/pagescontrolbar.h"
#include "view/pagecontrol/pagesscrollbar.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/previewframe/corevideoframe.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 15000;

// The scroll bar of the document announces a scroll to rate, as it does once
// the page stood still.
void scrollTo(DocItem *item, double rate)
{
    DocContainer *container = MutiDocManager::instance()->getDocContainerById(item->getDocID());
    QVERIFY(container && container->scrollBar());
    auto *bar = qobject_cast<PagesScrollBar *>(container->scrollBar().data());
    QVERIFY(bar);
    Q_EMIT bar->signal_slidePageScrolled(item->getDocID(), 2, rate);
}
const QString kTeacher = QStringLiteral("T1");
const QString kCourse = QStringLiteral("https://cdn.example/course/deck.html");

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

using TeacherDocsProbe = TeacherDocsBoard;

/*
 * The teacher's documents on the board: what may open, the commands the
 * students' copies follow, the commands taken from others, the tabs, and the
 * restore from a real class-state store when the class room is entered.
 */
class tst_TeacherClassBoardDocs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void teacherCommandsFollowTheirTemplates();
    void largeClassSendsNoDocumentCommand();
    void fiftyTabsAtMost();
    void audioAndVideoWaitForTheSlide_data();
    void audioAndVideoWaitForTheSlide();
    void webImageGoesIntoTheWhiteboard();
    void documentsOpenInTheSlideFrame_data();
    void documentsOpenInTheSlideFrame();
    void openedDocumentFollowsTheRoom();
    void newWhiteBoardWhileTheStreamFillsTheVideo();
    void tabsShowAndCloseDocuments();
    void closingIsolatedDocumentsClosesThem();
    void receivedPageTurnIsNotEchoed();
    void pageTurnsOnlyFromTeacherOrAssistant_data();
    void pageTurnsOnlyFromTeacherOrAssistant();
    void mouseReplaysOnlyFromWhomMayOperate_data();
    void mouseReplaysOnlyFromWhomMayOperate();
    void otherVersionsAndUnknownCommandsAreDropped();
    void docSyncGoesToTheAskingStudentOnly_data();
    void docSyncGoesToTheAskingStudentOnly();
    void mediaPlayerDrivesTheStudentsCopies();
    void videoJoinsTheBackupMixedStream();
    void coursewareScriptsGoToTheRelay();
    void relayedScriptsComeOnlyFromWhomMayOperate_data();
    void relayedScriptsComeOnlyFromWhomMayOperate();
    void contentFlipsCarryTheDocuments();
    void oneStudentCoursewareToastOnce();
    void joiningStudentOpensTheOpenDocuments();
    void restoreReopensTheLastDocument();
    void reenteringContinuesWhereTheClassWas();
    void pageBarIsUsableWithoutARestore();

private:
    TeacherDocsProbe *makeBoard();
    DocItem *open(const QString &path, const QString &name = QString());
    // Lets the openings in progress end, as loaded pages end theirs.
    void settle();
    void receive(const QString &command,
                 const QString &sender = kTeacher,
                 const QString &version = QStringLiteral("1.0"));
    QStringList sentCommands() const;
    QStringList sentCmdNames() const;
    // The request numbers the commands carry, counted on from the first's.
    static std::function<QString()> requestNumbers(const QStringList &commands);
    // Closes the document's tab as the teacher does, by its close button.
    void closeTab(const QString &path);
    // Loads the class's documents from the store's files again, as the
    // next entry after a restart does.
    bool reloadStore();

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<DefaultOnlineDocSession> m_documents;
    TeacherDocsProbe *m_board = nullptr;
};

void tst_TeacherClassBoardDocs::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    QVERIFY(UserStateStore::start());
}

void tst_TeacherClassBoardDocs::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_TeacherClassBoardDocs::init()
{
    m_context = m_loopback.reset();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"T1","name":"Tess","type":"teacher","token":"tok"})"));
    m_context->classController = new TeacherClassController(m_context);
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","roomid":"c1","title":"Algebra","teacher_id":"T1"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = 2;
    m_context->currentClass->teacherId = kTeacher;
    m_context->appMode = AppMode1vsN;
    UserManager::soleInstance->addUser(R"({"id":"A1","name":"Ada","type":"assistant"})");
    UserManager::soleInstance->addUser(R"({"id":"S1","name":"Sam","type":"student"})");
    UserManager::soleInstance->addUser(R"({"id":"S2","name":"Sue","type":"student"})");

    m_room = std::make_unique<LoopbackStreamRoom>(kTeacher, QStringLiteral("teacher"));
    m_room->im.inclassOpen = true;
    m_documents = std::make_unique<DefaultOnlineDocSession>();
    OnlineDocSession::docSession = m_documents.get();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1024, 700);
    ToastTipManager::instance()->init(m_window.get());
}

void tst_TeacherClassBoardDocs::cleanup()
{
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_board = nullptr;
    MutiDocManager::instance()->unInit();
    m_window.reset();
    OnlineDocSession::docSession = nullptr;
    m_documents.reset();
    m_room.reset();
    serializationCenter *store = getSerializationCenter();
    store->resetDocInfoForCLass();
}

TeacherDocsProbe *tst_TeacherClassBoardDocs::makeBoard()
{
    m_board = new TeacherDocsProbe(m_window.get());
    m_board->setup();
    m_board->attachClassBoardHeaderBar(new TestHeaderBar(m_window.get()));
    m_board->enterDocuments();
    return m_board;
}

DocItem *tst_TeacherClassBoardDocs::open(const QString &path, const QString &name)
{
    settle();
    m_board->openDoc(path, name);
    settle();
    const DocContainer *container = m_board->m_DocManager->getDocContainerByPath(path);
    return container ? container->doc() : nullptr;
}

void tst_TeacherClassBoardDocs::settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(teacherOpeningsSettled(), kWaitMs);
}

void tst_TeacherClassBoardDocs::receive(const QString &command,
                                        const QString &sender,
                                        const QString &version)
{
    Q_EMIT m_room->im.signal_onRecivedOnlineDocCmd(command, version, sender);
}

QStringList tst_TeacherClassBoardDocs::sentCommands() const
{
    QStringList commands;
    for (const LoopbackImSession::Message &message : m_room->im.messages) {
        const QString command = LoopbackImSession::commandTextOf(message.message, "onlineDoc");
        if (!command.isEmpty())
            commands << command;
    }
    return commands;
}

std::function<QString()> tst_TeacherClassBoardDocs::requestNumbers(const QStringList &commands)
{
    int request = QJsonDocument::fromJson(commands.value(0).toUtf8())
                          .object()
                          .value("requestID")
                          .toInt();
    return [request]() mutable {
        return QString::number(request++);
    };
}

QStringList tst_TeacherClassBoardDocs::sentCmdNames() const
{
    QStringList names;
    for (const QString &command : sentCommands())
        names << QJsonDocument::fromJson(command.toUtf8()).object().value("cmd").toString();
    return names;
}

void tst_TeacherClassBoardDocs::closeTab(const QString &path)
{
    TabItemWidget *tab = nullptr;
    for (TabItemWidget *item : m_board->m_tabBar->findChildren<TabItemWidget *>())
        if (item->id() == path && !item->isHidden())
            tab = item;
    QVERIFY(tab);
    QAbstractButton *close = tab->findChild<QAbstractButton *>();
    QVERIFY(close && close->isVisibleTo(tab));
    close->click();
}

bool tst_TeacherClassBoardDocs::reloadStore()
{
    // Queued behind the writes on the store's worker.
    serializationCenter *store = getSerializationCenter();
    QSignalSpy loaded(store, &serializationCenter::signal_docinfo_read_finished);
    store->initDocInfoForClass(QStringLiteral("0"), m_context->currentClass->getClassId());
    return loaded.wait(kWaitMs) || loaded.count() > 0;
}

void tst_TeacherClassBoardDocs::teacherCommandsFollowTheirTemplates()
{
    makeBoard();
    m_board->newDefaultWhiteBoard();
    m_room->im.messages.clear();
    const QString path = QStringLiteral("https://cdn.example/les\"son.html");
    DocItem *item = open(path, QStringLiteral(R"(Les"son)"));
    QVERIFY(item);
    const QString id = item->getDocID();
    QCOMPARE(item->getType(), DocType::WebPPT);

    // The mouse on the document, a page turn and a scroll by the teacher,
    // then the tab closed.
    QWidget *view = item->getSlideAdapter()->getView();
    QVERIFY(view);
    view->resize(400, 300);
    QMouseEvent move(
            QEvent::MouseMove, QPointF(40, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QVERIFY(m_board->m_slideControlBar);
    // The page count makes the bar show page 1 without telling the class;
    // the teacher then turns to page 2 and scrolls it.
    m_board->m_slideControlBar->setPageCount(5);
    m_board->m_slideControlBar->updateSlidePageIndex(2, 0);
    scrollTo(item, 0.5);
    const QString whiteBoardId
            = m_board->m_DocManager->getDocContainerByPath("0.blank")->getDocID();
    closeTab(path);

    // The whiteboard before it takes its place, announced again.
    QStringList commands = sentCommands();
    QCOMPARE(commands.size(), 6);
    const QJsonObject successor = QJsonDocument::fromJson(commands.takeAt(4).toUtf8()).object();
    QCOMPARE(successor.value("cmd").toString(), QStringLiteral("openDoc"));
    QCOMPARE(successor.value("docID").toString(), whiteBoardId);
    QStringList expected;
    const auto next = requestNumbers(commands);
    expected << QStringLiteral("{\"requestID\": %1,\"needAck\": 0,\"cmd\": \"openDoc\",\"docID\": "
                               "\"%2\",\"docType\": 5,\"docUrl\": "
                               "\"https:\\/\\/cdn.example\\/les\\\"son.html\",\"docName\": "
                               "\"Les\\\"son\",\"backupUrls\":[]}")
                        .arg(next(), id);
    expected
            << QStringLiteral(
                       R"({"requestID": %1,"needAck": 0,"cmd": "mouseEvent","type": 5,"x": 40,"y": 30,"w": 400,"h": 300,"name": "Tess","uid": "T1"})")
                       .arg(next());
    expected
            << QStringLiteral(
                       R"({"requestID": %1,"needAck": 0,"cmd": "gotoDocPage","docID": "%2","pageIndex": 2,"stepIndex": 0,"actorId": "T1","roles": "teacher"})")
                       .arg(next(), id);
    expected
            << QStringLiteral(
                       R"({"requestID": %1,"needAck": 0,"cmd": "scrollPage","docID": "%2","pageIndex": 2,"rate": 0.5})")
                       .arg(next(), id);
    next();
    expected << QStringLiteral(R"({"requestID": %1,"needAck": 0,"cmd": "removeDoc","docID": "%2"})")
                        .arg(next(), id);
    QCOMPARE(commands, expected);

    // All to the room; only the pointer is lost while the channel is down.
    QList<bool> transient;
    for (const LoopbackImSession::Message &message : m_room->im.messages) {
        QCOMPARE(message.target, QString());
        transient << message.dropIfOffline;
    }
    QCOMPARE(transient, QList<bool>({false, true, false, false, false, false}));
    QVERIFY(!m_board->m_DocManager->getDocContainerByPath(path));
}

void tst_TeacherClassBoardDocs::largeClassSendsNoDocumentCommand()
{
    m_context->appMode = AppModeLargeClass;
    makeBoard();
    m_board->newDefaultWhiteBoard();
    DocItem *item = open(kCourse);
    QVERIFY(item);
    QWidget *view = item->getSlideAdapter()->getView();
    QMouseEvent press(QEvent::MouseButtonPress,
                      QPointF(4, 3),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    m_board->m_slideControlBar->setPageCount(3);
    m_board->m_slideControlBar->updateSlidePageIndex(2, 0);
    scrollTo(item, 0.25);
    closeTab(kCourse);

    QCOMPARE(sentCmdNames(), QStringList());
}

void tst_TeacherClassBoardDocs::fiftyTabsAtMost()
{
    makeBoard();
    for (int number = 0; number < 50; ++number)
        QVERIFY(open(QStringLiteral("%1.blank").arg(number)));
    QCOMPARE(m_board->m_tabBar->count(), 50);

    QVERIFY(!open(kCourse));
    QCOMPARE(m_board->m_DocManager->getDocContainers().size(), 50);
    QCOMPARE(shownToastTexts(), QStringList{text("mustnotexceed50")});
    QCOMPARE(text("mustnotexceed50"), QStringLiteral("Open up to 50 courseware"));

    // Audio and video get no tab and are not counted.
    DocItem *video = open(QStringLiteral("https://cdn.example/clip.mp4"));
    QVERIFY(video);
    QCOMPARE(video->getType(), DocType::Video);
    QVERIFY(video->isIsolatedWindow());
    QCOMPARE(m_board->m_tabBar->count(), 50);
}

void tst_TeacherClassBoardDocs::audioAndVideoWaitForTheSlide_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("audio") << "https://cdn.example/song.mp3";
    QTest::newRow("video") << "https://cdn.example/clip.mp4";
}

void tst_TeacherClassBoardDocs::audioAndVideoWaitForTheSlide()
{
    QFETCH(QString, path);
    makeBoard();
    DialogAnswerer answerer;
    m_board->m_mainContent = 1;

    QVERIFY(!open(path));
    QCOMPARE(answerer.texts(), QStringList{text("videoModeCannotOpenAV")});
    QVERIFY(sentCmdNames().isEmpty());

    m_board->m_mainContent = 2;
    QVERIFY(open(path));
    QCOMPARE(answerer.count(), 1);
    // Announced once; the window's placement may follow it.
    QCOMPARE(sentCmdNames().value(0), QStringLiteral("openDoc"));
    QCOMPARE(sentCmdNames().count(QStringLiteral("openDoc")), 1);
}

void tst_TeacherClassBoardDocs::webImageGoesIntoTheWhiteboard()
{
    makeBoard();
    QSignalSpy inserted(NotificationCenter::instance(),
                        &NotificationCenter::signal_scribbleInsertRemoteImage);
    const QString picture = QStringLiteral("https://cdn.example/board/photo.png");

    QVERIFY(!open(picture));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.constFirst().constFirst().toString(), picture);
    QVERIFY(m_board->m_DocManager->getDocContainers().isEmpty());
    QVERIFY(sentCmdNames().isEmpty());
}

void tst_TeacherClassBoardDocs::documentsOpenInTheSlideFrame_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("adapter");

    QTest::newRow("picture") << "photo.png"
                             << ""
                             << "ImageDocItem"
                             << "ImageAdapter";
    QTest::newRow("pdf courseware") << ""
                                    << "https://cdn.example/notes/unit.pdf"
                                    << "WebPPTDocItem"
                                    << "CefWebPPTAdapterAsync";
    QTest::newRow("web courseware") << "" << kCourse << "WebPPTDocItem"
                                    << "CefWebPPTAdapterAsync";
    QTest::newRow("whiteboard") << ""
                                << "2.blank"
                                << "WhiteBoardDocItem"
                                << "WhiteBoardAdapter";
    // Neither opens: nothing stays behind, and the students only hear that
    // the document is gone.
    QTest::newRow("not a picture") << "notes.png"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("presentation") << "slides.pptx"
                                  << ""
                                  << ""
                                  << "";
}

void tst_TeacherClassBoardDocs::documentsOpenInTheSlideFrame()
{
    QFETCH(QString, file);
    QFETCH(QString, url);
    QFETCH(QString, item);
    QFETCH(QString, adapter);
    QTemporaryDir dir;
    if (!file.isEmpty()) {
        url = dir.filePath(file);
        if (file == QLatin1String("photo.png")) {
            QImage photo(64, 32, QImage::Format_RGB32);
            photo.fill(Qt::darkGreen);
            QVERIFY(photo.save(url));
        } else {
            QFile text(url);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not what the name says\n");
        }
    }
    makeBoard();
    m_board->m_slideFrame->resize(640, 320);
    m_room->im.messages.clear();

    DocItem *doc = open(url);
    if (item.isEmpty()) {
        QVERIFY(!doc);
        QVERIFY(m_board->m_DocManager->getDocContainers().isEmpty());
        QCOMPARE(sentCmdNames(), QStringList{"removeDoc"});
        return;
    }
    QVERIFY(doc);
    QCOMPARE(QString::fromLatin1(doc->metaObject()->className()), item);
    SlideAdapter *shown = doc->getSlideAdapter();
    QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), adapter);
    QCOMPARE(m_board->m_slideAdapter.data(), shown);
    QVERIFY(shown->getView());
    QCOMPARE(shown->getView()->parentWidget(), m_board->m_slideFrame);
    QVERIFY(shown->getView()->isVisibleTo(m_board->m_slideFrame));
    QCOMPARE(shown->getView()->geometry(), m_board->m_slideFrame->rect());
    QCOMPARE(sentCmdNames(), QStringList{"openDoc"});
    if (auto *label = qobject_cast<QLabel *>(shown->getView()))
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(),
                 QSize(64, 32).scaled(m_board->m_slideFrame->size(), Qt::KeepAspectRatio));
}

// The room's layout sizes the slide frame after the page opened (the board
// shown full screen, a window resized), and again when another page opens:
// the page fills the frame at the room's size, not at the 640 x 480 page
// size the frame is given while a document opens.
void tst_TeacherClassBoardDocs::openedDocumentFollowsTheRoom()
{
    makeBoard();
    settle();
    m_board->newDefaultWhiteBoard();
    settle();
    const QWidget *page = m_board->m_slideAdapter ? m_board->m_slideAdapter->getView() : nullptr;
    QVERIFY(page);
    m_window->show();
    m_board->show();
    m_board->resize(1920, 1036);
    QTRY_VERIFY(m_board->m_slideFrame->width() > 640);
    QCOMPARE(page->geometry(), m_board->m_slideFrame->rect());
    const QSize roomSize = m_board->m_slideFrame->size();

    m_board->newDefaultWhiteBoard();
    settle();
    QCOMPARE(m_board->m_slideFrame->size(), roomSize);
    QCOMPARE(m_board->m_slideAdapter->getView()->geometry(), m_board->m_slideFrame->rect());
}

void tst_TeacherClassBoardDocs::newWhiteBoardWhileTheStreamFillsTheVideo()
{
    makeBoard();
    m_board->newDefaultWhiteBoard();
    DialogAnswerer answerer;
    m_board->m_whiteBoardIndex = 4;
    m_board->m_mainStreamInCoreVideo = true;

    m_board->newWhiteBoard();
    QCOMPARE(answerer.texts(), QStringList{text("openstreamTip")});
    QCOMPARE(m_board->m_whiteBoardIndex, 4);

    m_board->m_mainStreamInCoreVideo = false;
    m_board->newWhiteBoard();
    settle();
    QCOMPARE(m_board->m_whiteBoardIndex, 5);
    QVERIFY(m_board->m_DocManager->getDocContainerByPath("5.blank"));
    QCOMPARE(m_board->m_tabBar->currentTab(), QStringLiteral("5.blank"));
}

void tst_TeacherClassBoardDocs::tabsShowAndCloseDocuments()
{
    makeBoard();
    m_board->newDefaultWhiteBoard();
    DocItem *course = open(kCourse, "Deck");
    QVERIFY(course);
    QCOMPARE(m_board->m_tabBar->count(), 2);
    QCOMPARE(m_board->m_tabBar->currentTab(), kCourse);
    QCOMPARE(m_board->getCurrentDocAdapter(), course->getSlideAdapter());

    // Choosing the whiteboard's tab shows it again; no new document.
    Q_EMIT m_board->m_tabBar->signal_currentChanged(QStringLiteral("0.blank"));
    const DocItem *shown = m_board->m_DocManager->getCurrentDocContainer()->doc();
    QCOMPARE(shown->getFilePath(), QStringLiteral("0.blank"));
    QCOMPARE(m_board->m_slideAdapter.data(), shown->getSlideAdapter());
    QCOMPARE(m_board->m_DocManager->getDocContainers().size(), 2);

    closeTab(kCourse);
    QCOMPARE(m_board->m_DocManager->getDocContainers().size(), 1);
    QCOMPARE(m_board->m_tabBar->count(), 1);
    // The students show the chosen tab's document too.
    QCOMPARE(sentCmdNames(), QStringList({"openDoc", "openDoc", "openDoc", "removeDoc"}));
}

void tst_TeacherClassBoardDocs::closingIsolatedDocumentsClosesThem()
{
    makeBoard();
    DocItem *course = open(kCourse);
    DocItem *video = open(QStringLiteral("https://cdn.example/clip.mp4"));
    DocItem *audio = open(QStringLiteral("https://cdn.example/song.mp3"));
    QVERIFY(course && video && audio);
    QVERIFY(video->getIsolatedWindow()->isVisible());
    const QPointer<QWidget> videoWindow = video->getIsolatedWindow();
    const QPointer<QWidget> audioWindow = audio->getIsolatedWindow();
    const QStringList ids{video->getDocID(), audio->getDocID()};
    m_room->im.messages.clear();

    m_board->closeIsolatedDocs();

    // Hidden media windows close their documents, each announced once.
    QVERIFY(!videoWindow || !videoWindow->isVisible());
    QVERIFY(!audioWindow || !audioWindow->isVisible());
    QStringList removed;
    for (const QString &command : sentCommands())
        removed << QJsonDocument::fromJson(command.toUtf8()).object().value("docID").toString();
    QCOMPARE(removed, ids);
    QCOMPARE(m_board->m_DocManager->getDocContainers(),
             QList<DocContainer *>{m_board->m_DocManager->getDocContainerByPath(kCourse)});
}

void tst_TeacherClassBoardDocs::receivedPageTurnIsNotEchoed()
{
    makeBoard();
    DocItem *course = open(kCourse);
    QVERIFY(course);
    m_board->m_slideControlBar->setPageCount(9);
    m_room->im.messages.clear();

    receive(QStringLiteral(
                    R"({"requestID": 3,"needAck": 0,"cmd": "gotoDocPage","docID": "%1","pageIndex": 3,"stepIndex": 1,"actorId": "T1","roles": "teacher"})")
                    .arg(course->getDocID()));

    // The courseware's own position comes from its page, once loaded.
    QCOMPARE(m_board->m_slideControlBar->currentPage(), 3);
    QCOMPARE(m_board->m_slideControlBar->currentStep(), 1);
    QVERIFY(sentCmdNames().isEmpty());

    // The teacher's own next flip goes out.
    m_board->m_slideControlBar->updateSlidePageIndex(4, 0);
    QCOMPARE(sentCmdNames(), QStringList{"gotoDocPage"});
    m_board->m_slideControlBar->updateSlidePageIndex(3, 1);
    QCOMPARE(sentCmdNames(), QStringList({"gotoDocPage", "gotoDocPage"}));
}

void tst_TeacherClassBoardDocs::pageTurnsOnlyFromTeacherOrAssistant_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("page");
    QTest::newRow("teacher client") << "T1" << 6;
    QTest::newRow("assistant") << "A1" << 6;
    QTest::newRow("student") << "S1" << 1;
    QTest::newRow("unknown") << "" << 1;
}

void tst_TeacherClassBoardDocs::pageTurnsOnlyFromTeacherOrAssistant()
{
    QFETCH(QString, sender);
    QFETCH(int, page);
    makeBoard();
    DocItem *course = open(kCourse);
    m_board->m_slideControlBar->setPageCount(9);

    receive(QStringLiteral(R"({"cmd":"gotoDocPage","docID":"%1","pageIndex":"6","stepIndex":0})")
                    .arg(course->getDocID()),
            sender);

    QCOMPARE(m_board->m_slideControlBar->currentPage(), page);
}

void tst_TeacherClassBoardDocs::mouseReplaysOnlyFromWhomMayOperate_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("holdsCourseware");
    QTest::addColumn<bool>("replayed");
    QTest::newRow("teacher client") << "T1" << false << true;
    QTest::newRow("assistant") << "A1" << false << true;
    QTest::newRow("courseware holder") << "S1" << true << true;
    QTest::newRow("student without the right") << "S1" << false << false;
    QTest::newRow("holder named, other sender") << "S2" << false << false;
}

void tst_TeacherClassBoardDocs::mouseReplaysOnlyFromWhomMayOperate()
{
    QFETCH(QString, sender);
    QFETCH(bool, holdsCourseware);
    QFETCH(bool, replayed);
    makeBoard();
    DocItem *course = open(kCourse);
    course->getSlideAdapter()->getView()->resize(200, 100);
    UserManager::soleInstance->getUserState("S1")->setAuthorizeCoursware(holdsCourseware);
    m_room->im.messages.clear();

    receive(QStringLiteral(
                    R"({"requestID": 8,"needAck": 0,"cmd": "mouseEvent","type": 5,"x": 100,"y": 50,"w": 400,"h": 200,"name": "Sam","uid": "S1"})"),
            sender);

    const SlideAdapter *adapter = course->getSlideAdapter();
    QCOMPARE(adapter->remotePointer(), replayed ? QPoint(50, 25) : QPoint());
    QCOMPARE(adapter->remotePointerOwner(), replayed ? QStringLiteral("Sam") : QString());
    // A replay is never sent back to the room.
    QVERIFY(sentCmdNames().isEmpty());
}

void tst_TeacherClassBoardDocs::otherVersionsAndUnknownCommandsAreDropped()
{
    makeBoard();
    DocItem *course = open(kCourse);
    m_board->m_slideControlBar->setPageCount(9);
    const QString turn = QStringLiteral(R"({"cmd":"gotoDocPage","docID":"%1","pageIndex":2})")
                                 .arg(course->getDocID());
    const QString sync = QStringLiteral(R"({"cmd":"requestDocSync","docID":"%1","from":"S1"})")
                                 .arg(course->getDocID());
    m_room->im.messages.clear();

    for (const QString &version :
         {QStringLiteral("2.0"), QStringLiteral(""), QStringLiteral("1")}) {
        receive(turn, kTeacher, version);
        receive(sync, QStringLiteral("S1"), version);
    }
    receive(QStringLiteral(
            "{\"cmd\":\"openDoc\",\"docID\":\"x\",\"docType\":5,\"docUrl\":\"https://e\"}"));
    receive(QStringLiteral(R"({"cmd":"syncNoteState"})"));
    receive(QStringLiteral("not json at all"));

    QCOMPARE(m_board->m_slideControlBar->currentPage(), 1);
    QVERIFY(sentCmdNames().isEmpty());
    QCOMPARE(m_board->m_DocManager->getDocContainers().size(), 1);
}

void tst_TeacherClassBoardDocs::docSyncGoesToTheAskingStudentOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("aspects");
    QTest::addColumn<QStringList>("cmds");

    QTest::newRow("web page, both") << kCourse << "" << QStringList{"gotoDocPage"};
    QTest::newRow("web page, control") << kCourse << "control" << QStringList{"gotoDocPage"};
    QTest::newRow("web page, geometry") << kCourse << "geometry" << QStringList();
    // The media never loads here: a player still preloading tells no state.
    QTest::newRow("video, both") << "https://cdn.example/clip.mp4"
                                 << "" << QStringList{"updateDocGeometry"};
    QTest::newRow("audio, control") << "https://cdn.example/song.mp3"
                                    << "control" << QStringList{};
    QTest::newRow("whiteboard, both") << "3.blank"
                                      << "" << QStringList{"gotoDocPage"};
}

void tst_TeacherClassBoardDocs::docSyncGoesToTheAskingStudentOnly()
{
    QFETCH(QString, path);
    QFETCH(QString, aspects);
    QFETCH(QStringList, cmds);
    makeBoard();
    DocItem *item = open(path);
    QVERIFY(item);
    m_room->im.messages.clear();

    receive(QStringLiteral(
                    R"({"requestID": 2,"needAck": 0,"cmd": "requestDocSync","docID": "%1","aspects": "%2","from": "S1"})")
                    .arg(item->getDocID(), aspects),
            QStringLiteral("S1"));
    // A document the board does not know: nothing.
    receive(QStringLiteral(R"({"cmd":"requestDocSync","docID":"gone","aspects":"","from":"S1"})"),
            QStringLiteral("S1"));

    QCOMPARE(sentCmdNames(), cmds);
    for (const LoopbackImSession::Message &message : m_room->im.messages)
        QCOMPARE(message.target, QStringLiteral("S1"));
    if (cmds == QStringList{"gotoDocPage"}) {
        const QJsonObject turn = QJsonDocument::fromJson(sentCommands().first().toUtf8()).object();
        QCOMPARE(turn.value("docID").toString(), item->getDocID());
        // A web page is numbered from 1.
        QCOMPARE(turn.value("pageIndex").toInt(), item->getType() == DocType::WebPPT ? 1 : 0);
    }
}

// The teacher's player leads: its play state, activation and questions for
// the students' positions reach the room in their templates.
void tst_TeacherClassBoardDocs::mediaPlayerDrivesTheStudentsCopies()
{
    makeBoard();
    DocItem *video = open(QStringLiteral("https://cdn.example/clip.mp4"));
    QVERIFY(video);
    auto *player = qobject_cast<AVPlayerBaseView *>(video->getIsolatedWindow());
    QVERIFY(player);
    QVERIFY(player->isController());
    m_room->im.messages.clear();

    player->changePlaybackRate(1.5F);
    // Out of range: the rate stays.
    player->changePlaybackRate(3.01F);
    Q_EMIT player->signal_controlUpdated(AVPlayerBaseView::PlayingState, 42);
    Q_EMIT player->signal_activated();
    Q_EMIT player->signal_requestProgress();

    const QStringList commands = sentCommands();
    QCOMPARE(commands.size(), 3);
    const auto next = requestNumbers(commands);
    const QString id = video->getDocID();
    const QStringList expected{
            QStringLiteral(
                    R"({"requestID": %1,"needAck": 0,"cmd": "updateAVDocControl","docID": "%2","playState": 1,"position": 42,"playbackRate": 1.5 })")
                    .arg(next(), id),
            QStringLiteral(R"({"requestID": %1,"needAck": 0,"cmd": "activateDoc","docID": "%2"})")
                    .arg(next(), id),
            QStringLiteral(
                    R"({"requestID": %1,"needAck": 0,"cmd": "requestAVDocProgress","docID": "%2","from": "T1"})")
                    .arg(next(), id)};
    QCOMPARE(commands, expected);
    for (const LoopbackImSession::Message &message : m_room->im.messages)
        QCOMPARE(message.target, QString());

    // Dragging the window moves the students' copies, once it is let go.
    m_room->im.messages.clear();
    auto *grip = player->findChild<QWidget *>(QStringLiteral("videoInnerFrame"));
    QVERIFY(grip);
    const QPoint from = grip->mapToGlobal(QPoint(20, 20));
    const auto drag = [grip](QEvent::Type type, const QPoint &global) {
        const Qt::MouseButtons held
                = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type,
                          grip->mapFromGlobal(global),
                          global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(grip, &event);
    };
    drag(QEvent::MouseButtonPress, from);
    drag(QEvent::MouseMove, from + QPoint(30, 20));
    QVERIFY(!sentCmdNames().contains("updateDocGeometry"));
    drag(QEvent::MouseButtonRelease, from + QPoint(30, 20));
    QTRY_COMPARE_WITH_TIMEOUT(sentCmdNames().count("updateDocGeometry"), 1, kWaitMs);
}

void tst_TeacherClassBoardDocs::videoJoinsTheBackupMixedStream()
{
    makeBoard();
    auto *provider = new WindowSnapShotProvider(m_board);
    m_board->m_backupMixSnapshotProvider = provider;

    DocItem *video = open(QStringLiteral("https://cdn.example/clip.mp4"));
    DocItem *audio = open(QStringLiteral("https://cdn.example/song.mp3"));
    QVERIFY(video && audio);
    auto *videoPlayer = qobject_cast<AVPlayerBaseView *>(video->getIsolatedWindow());
    auto *audioPlayer = qobject_cast<AVPlayerBaseView *>(audio->getIsolatedWindow());
    QVERIFY(videoPlayer && audioPlayer);
    QCOMPARE(videoPlayer->externalScreenProvider(), provider);
    QCOMPARE(audioPlayer->externalScreenProvider(), nullptr);
}

// A courseware page's script state goes out through the relay, to the room.
void tst_TeacherClassBoardDocs::coursewareScriptsGoToTheRelay()
{
    makeBoard();
    DocItem *course = open(kCourse);
    QVERIFY(course);
    m_room->im.messages.clear();

    Q_EMIT course->getSlideAdapter()->signal_jsPenetrateCmd(
            course->getDocID(), 2, 1, QStringLiteral("go(\"a'b\")"), QString());

    QCOMPARE(m_room->im.messages.size(), 1);
    const LoopbackImSession::Message &sent = m_room->im.messages.constFirst();
    QCOMPARE(sent.target, QString());
    const QJsonObject message = QJsonDocument::fromJson(sent.message.toUtf8()).object();
    QCOMPARE(message.value("api").toString(), QStringLiteral("jspenetrate"));
    QCOMPARE(message.value("version").toString(), QStringLiteral("1.0"));
    QCOMPARE(message.value("actorId").toString(), kTeacher);
    const QJsonObject expected{{"cmd", "jspenetratecmd"},
                               {"needAck", 0},
                               {"ipageid", 2},
                               {"istepid", 1},
                               {"jscmd", "go(\"a'b\")"},
                               {"strdocid", course->getDocID()},
                               {"roles", "teacher"}};
    QCOMPARE(message.value("command").toObject(), expected);
}

void tst_TeacherClassBoardDocs::relayedScriptsComeOnlyFromWhomMayOperate_data()
{
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<bool>("holdsCourseware");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("step");

    const QString command = QStringLiteral(
            R"("command":{"cmd":"jspenetratecmd","needAck":0,"ipageid":3,"istepid":2,"jscmd":"s","strdocid":"d1","roles":"student"})");
    QTest::newRow("teacher")
            << QStringLiteral(R"({"api":"jspenetrate","actorId":"T1",%1})").arg(command) << false
            << 3 << 2;
    QTest::newRow("assistant")
            << QStringLiteral(R"({"api":"jspenetrate","actorId":"A1",%1})").arg(command) << false
            << 3 << 2;
    QTest::newRow("student with the right")
            << QStringLiteral(R"({"api":"jspenetrate","actorId":"S1",%1})").arg(command) << true
            << 3 << 2;
    QTest::newRow("student without it")
            << QStringLiteral(R"({"api":"jspenetrate","actorId":"S1",%1})").arg(command) << false
            << -1 << -1;
    // The sender field counts before the declared actor.
    QTest::newRow("sender field over actor")
            << QStringLiteral(R"({"api":"jspenetrate","actorId":"T1","msg_sender":"S2",%1})")
                       .arg(command)
            << false << -1 << -1;
    QTest::newRow("no step") << QStringLiteral(
            R"({"api":"jspenetrate","actorId":"T1","command":{"cmd":"jspenetratecmd","ipageid":4,"jscmd":"s","strdocid":"d1"}})")
                             << false << 4 << 0;
    QTest::newRow("page not a number") << QStringLiteral(
            R"({"api":"jspenetrate","actorId":"T1","command":{"cmd":"jspenetratecmd","ipageid":"4","istepid":1.5,"jscmd":"s","strdocid":"d1"}})")
                                       << false << 0 << 0;
    QTest::newRow("other cmd") << QStringLiteral(
            R"({"api":"jspenetrate","actorId":"T1","command":{"cmd":"other","ipageid":4}})")
                               << false << -1 << -1;
    QTest::newRow("no command") << QStringLiteral(R"({"api":"jspenetrate","actorId":"T1"})")
                                << false << -1 << -1;
    QTest::newRow("not JSON") << QStringLiteral("{") << false << -1 << -1;
}

void tst_TeacherClassBoardDocs::relayedScriptsComeOnlyFromWhomMayOperate()
{
    QFETCH(QString, envelope);
    QFETCH(bool, holdsCourseware);
    QFETCH(int, page);
    QFETCH(int, step);
    makeBoard();
    UserManager::soleInstance->getUserState(QStringLiteral("S1"))
            ->setAuthorizeCoursware(holdsCourseware);
    QSignalSpy relayed(m_board->m_jsPenetrateSession.data(),
                       &CourswareJsPenetrateImSession::signal_getjspenetratecmd);
    // The marker that follows it: the relay's handlers run in order.
    const QString marker = QStringLiteral(
            R"({"api":"jspenetrate","actorId":"T1","command":{"cmd":"jspenetratecmd","jscmd":"end"}})");

    m_board->m_jsPenetrateSession->onRecvMsg(envelope);
    m_board->m_jsPenetrateSession->onRecvMsg(marker);

    QTRY_VERIFY_WITH_TIMEOUT(
            !relayed.isEmpty() && relayed.constLast().at(3).toString() == QLatin1String("end"),
            kWaitMs);
    if (page < 0) {
        QCOMPARE(relayed.size(), 1);
        return;
    }
    QCOMPARE(relayed.size(), 2);
    const QList<QVariant> first = relayed.constFirst();
    QCOMPARE(first.at(0).toString(), QStringLiteral("d1"));
    QCOMPARE(first.at(1).toInt(), page);
    QCOMPARE(first.at(2).toInt(), step);
    QCOMPARE(first.at(3).toString(), QStringLiteral("s"));
}

// Putting a seat's video in front hides the document tools, the media
// windows and the pointer replay; the default content brings the current
// document back and tells the students so.
void tst_TeacherClassBoardDocs::contentFlipsCarryTheDocuments()
{
    makeBoard();
    m_board->newDefaultWhiteBoard();
    DocItem *course = open(kCourse);
    DocItem *video = open(QStringLiteral("https://cdn.example/clip.mp4"));
    QVERIFY(course && video);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(video->getIsolatedWindow()->isVisible());
    const QPointer<QWidget> videoWindow = video->getIsolatedWindow();
    const DocContainer *container = m_board->m_DocManager->getDocContainerByPath(kCourse);
    QVERIFY(container->thumbnail().isNull());

    m_board->flipContentToVideo();

    QVERIFY(!m_board->m_slideFrame->isVisible());
    // The hidden video window closed its document.
    QVERIFY(!videoWindow || !videoWindow->isVisible());
    QVERIFY(!m_board->m_DocManager->getDocContainerByPath("https://cdn.example/clip.mp4"));
    // The document left the content area with its picture taken.
    QCOMPARE(container->thumbnail().size(), QSize(160, 90));
    const QString pointer = QStringLiteral(
            R"({"requestID": 5,"needAck": 0,"cmd": "mouseEvent","type": 5,"x": 30,"y": 20,"w": 400,"h": 200,"name": "Ada","uid": "A1"})");
    receive(pointer, QStringLiteral("A1"));
    QCOMPARE(course->getSlideAdapter()->remotePointerOwner(), QString());
    m_room->im.messages.clear();

    m_board->doubleClickedPreview(nullptr);

    QVERIFY(m_board->m_slideFrame->isVisible());
    QVERIFY(!m_board->m_coreVideoFrame->isVisible());
    QCOMPARE(m_board->m_DocManager->getCurrentDocContainer(), container);
    const QJsonObject reopened = QJsonDocument::fromJson(sentCommands().value(0).toUtf8()).object();
    QCOMPARE(reopened.value("cmd").toString(), QStringLiteral("openDoc"));
    QCOMPARE(reopened.value("docID").toString(), course->getDocID());
    receive(pointer, QStringLiteral("A1"));
    QCOMPARE(course->getSlideAdapter()->remotePointerOwner(), QStringLiteral("Ada"));
}

// A student who joins late opens what the teacher has open, sent to that
// student alone.
void tst_TeacherClassBoardDocs::joiningStudentOpensTheOpenDocuments()
{
    makeBoard();
    DocItem *first = open(QStringLiteral("https://cdn.example.test/first.pdf"));
    DocItem *second = open(QStringLiteral("https://cdn.example.test/second.mp4"));
    QVERIFY(first && second);
    m_room->im.messages.clear();

    m_board->userJoined(QStringLiteral(
            R"({"api":"join","actorId":"S3","actorName":"Sid","actorType":"student","clientType":"mac","version":160})"));

    QStringList opened;
    for (const LoopbackImSession::Message &message : qAsConst(m_room->im.messages)) {
        const QString command = LoopbackImSession::commandTextOf(message.message, "onlineDoc");
        const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
        if (object.value("cmd").toString() != QLatin1String("openDoc"))
            continue;
        QCOMPARE(message.target, QStringLiteral("S3"));
        opened << object.value("docID").toString();
    }
    opened.sort();
    QStringList expected{first->getDocID(), second->getDocID()};
    expected.sort();
    QCOMPARE(opened, expected);
}

void tst_TeacherClassBoardDocs::oneStudentCoursewareToastOnce()
{
    m_context->setParameter(QStringLiteral("imageHostName"), QStringLiteral("ic.example"));
    makeBoard();

    QVERIFY(open(QStringLiteral("https://ic.example/lesson1")));
    QVERIFY(open(QStringLiteral("https://ic.example/lesson2")));

    QCOMPARE(shownToastTexts(), QStringList{text("supportOnlyOneStudent")});
}

void tst_TeacherClassBoardDocs::restoreReopensTheLastDocument()
{
    serializationCenter *store = getSerializationCenter();
    store->setIsTeacher(true);
    store->setClassId(QStringLiteral("0"), QStringLiteral("c1"));
    store->setCurrentDocInfo(
            kCourse,
            QStringLiteral("Deck"),
            QStringLiteral("old-id"),
            QStringLiteral("https://a.example/deck.html;;;;https://b.example/deck.html"));
    store->setWhiteBoardStartIndex(3);
    QVERIFY(reloadStore());

    makeBoard();
    m_board->setTimeScale(0.01);
    QSignalSpy operate(NotificationCenter::instance(),
                       &NotificationCenter::signal_enable_user_operate);
    m_board->initRecoverDoc();
    m_board->newDefaultWhiteBoard();
    m_board->recoverOpenDefaultDoc();
    settle();
    m_board->updateTabbar();

    const DocContainer *course = m_board->m_DocManager->getDocContainerByPath(kCourse);
    QVERIFY(course);
    // Queued behind the whiteboard, it opened after the restore ended.
    const QPointer<PagesControlBar> bar = course->controlBar();
    QVERIFY(bar);
    QCOMPARE(course->doc()->getBackupList(),
             QStringList({"https://a.example/deck.html", "https://b.example/deck.html"}));
    QCOMPARE(m_board->m_DocManager->getCurrentDocContainer(), course);
    QCOMPARE(m_board->m_tabBar->count(), 2);
    QCOMPARE(m_board->m_whiteBoardIndex, 3);
    m_board->newWhiteBoard();
    settle();
    QVERIFY(m_board->m_DocManager->getDocContainerByPath("4.blank"));

    // The join watcher hears of the end of the restore a while after it.
    QTRY_COMPARE_WITH_TIMEOUT(operate.count(), 2, kWaitMs);
    QCOMPARE(operate.constFirst().constFirst().toBool(), false);
    QCOMPARE(operate.constLast().constFirst().toBool(), true);
    QVERIFY(bar->isEnabled());
}

void tst_TeacherClassBoardDocs::pageBarIsUsableWithoutARestore()
{
    // A class not started has nothing to restore.
    m_context->currentClass->status = 0;
    getSerializationCenter()->setIsTeacher(true);
    makeBoard();
    m_board->initRecoverDoc();
    DocItem *course = open(kCourse);
    QVERIFY(course);
    QVERIFY(m_board->m_slideControlBar);
    QVERIFY(m_board->m_slideControlBar->isEnabled());
}

void tst_TeacherClassBoardDocs::reenteringContinuesWhereTheClassWas()
{
    // A class of its own: the store keeps every class's state.
    m_context->currentClass->id = QStringLiteral("c7");
    getSerializationCenter()->setIsTeacher(true);
    makeBoard();
    m_board->initRecoverDoc();
    m_board->newDefaultWhiteBoard();
    m_board->recoverOpenDefaultDoc();
    settle();
    m_board->newWhiteBoard();
    settle();
    m_board->newWhiteBoard();
    settle();
    m_board->openDoc(kCourse, QStringLiteral("Deck"), {"https://a.example/deck.html"});
    settle();
    delete m_board;
    m_board = nullptr;
    MutiDocManager::instance()->unInit();
    QVERIFY(reloadStore());

    makeBoard();
    m_room->im.messages.clear();
    m_board->initRecoverDoc();
    m_board->newDefaultWhiteBoard();
    m_board->recoverOpenDefaultDoc();
    settle();
    m_board->updateTabbar();

    QCOMPARE(m_board->m_whiteBoardIndex, 2);
    const DocContainer *current = m_board->m_DocManager->getCurrentDocContainer();
    QVERIFY(current);
    QCOMPARE(current->doc()->getFilePath(), kCourse);
    QCOMPARE(current->doc()->getDocName(), QStringLiteral("Deck"));
    QCOMPARE(current->doc()->getBackupList(), QStringList{"https://a.example/deck.html"});
    const QJsonObject reopened
            = QJsonDocument::fromJson(sentCommands().constLast().toUtf8()).object();
    QCOMPARE(reopened.value("cmd").toString(), QStringLiteral("openDoc"));
    QCOMPARE(reopened.value("backupUrls").toArray(), QJsonArray({"https://a.example/deck.html"}));
}

QTEST_MAIN(tst_TeacherClassBoardDocs)
#include "tst_teacherclassboarddocs.moc"
