// The teacher's document manager on a real teacher board: the open queue,
// removal and its successor, the whiteboard numbering, the restore from the
// class-state store, and the audio and video windows.
#include "../view/classboard/classboardfixture.h"
#include "boardprobe.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "userstatestore.h"

#include "adapter/imsession/defaultonlinedocsession.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/avdocitem.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/docrecords.h"
#include "model/serializationcenter.h"
#include "model/usermanager.h"
#include "report/reportmanager/reportmanager.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/mainwindow.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;
const QString kCourse = QStringLiteral("https://cdn.example/course/deck.html");
const QString kVideo = QStringLiteral("https://cdn.example/clip.mp4");
const QString kAudio = QStringLiteral("https://cdn.example/song.mp3");

} // namespace

using ManagerBoard = TeacherDocsBoard;

class tst_MutiDocManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newWhiteboardGivesEveryoneTheSameId();
    void classicWhiteboardGivesAFreshIdEachTime();
    void openingsTakeTurnsInCallOrder();
    void openingThatCannotStartEndsItsTurn_data();
    void openingThatCannotStartEndsItsTurn();
    void newDocumentOpensOnlyFromTheQueue();
    void removalOpensTheNeighbour_data();
    void removalOpensTheNeighbour();
    void removingAnUnknownPathStillStoresTheList();
    void whiteboardNumberingContinuesAboveEveryPage();
    void restoreBringsDocumentsBackClosed_data();
    void restoreBringsDocumentsBackClosed();
    void oneMediaWindowPerKind_data();
    void oneMediaWindowPerKind();
    void openingActiveMediaAgainOnlyRaisesIt();
    void hidingTheMediaWindowRemovesItsDocument_data();
    void hidingTheMediaWindowRemovesItsDocument();
    void videoReopensWhereItWasClosed();
    void mediaOpeningIsReportedOnce();
    void audioWindowSitsOverTheMixedPictureOrNot_data();
    void audioWindowSitsOverTheMixedPictureOrNot();
    void thumbnailsAreStoredSmall_data();
    void thumbnailsAreStoredSmall();

private:
    void makeBoard();
    // Opens through the manager and lets the queue run dry.
    DocContainer *open(const QString &path);
    QStringList sentDocIds(const QString &cmd) const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<DefaultOnlineDocSession> m_documents;
    ManagerBoard *m_board = nullptr;
    MutiDocManager *m_manager = nullptr;
};

void tst_MutiDocManager::initTestCase()
{
    QVERIFY(m_loopback.listen());
    QVERIFY(UserStateStore::start());
}

void tst_MutiDocManager::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_MutiDocManager::init()
{
    m_context = m_loopback.reset();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"T1","name":"Tess","type":"teacher","token":"tok"})"));
    m_context->classController = new TeacherClassController(m_context);
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","roomid":"c1","title":"Algebra","teacher_id":"T1"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = 2;
    m_context->currentClass->teacherId = QStringLiteral("T1");
    m_context->appMode = AppMode1vsN;
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("T1"), QStringLiteral("teacher"));
    m_room->im.inclassOpen = true;
    m_documents = std::make_unique<DefaultOnlineDocSession>();
    OnlineDocSession::docSession = m_documents.get();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1024, 700);
    ToastTipManager::instance()->init(m_window.get());
    serializationCenter *store = getSerializationCenter();
    store->setIsTeacher(true);
    store->setClassId(QStringLiteral("0"), QStringLiteral("c1"));
    store->recoverDocDone(true, true);
    m_manager = MutiDocManager::instance();
}

void tst_MutiDocManager::cleanup()
{
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_board = nullptr;
    m_manager->unInit();
    m_window.reset();
    OnlineDocSession::docSession = nullptr;
    m_documents.reset();
    m_room.reset();
    getSerializationCenter()->resetDocInfoForCLass();
}

void tst_MutiDocManager::makeBoard()
{
    m_board = new ManagerBoard(m_window.get());
    m_board->setup();
    m_board->attachClassBoardHeaderBar(new TestHeaderBar(m_window.get()));
    m_board->enterDocuments();
}

DocContainer *tst_MutiDocManager::open(const QString &path)
{
    m_manager->openDoc(path);
    [] {
        QTRY_VERIFY_WITH_TIMEOUT(teacherOpeningsSettled(), kWaitMs);
    }();
    return m_manager->getDocContainerByPath(path);
}

QStringList tst_MutiDocManager::sentDocIds(const QString &cmd) const
{
    QStringList ids;
    for (const LoopbackImSession::Message &message : m_room->im.messages) {
        const QJsonObject command
                = QJsonDocument::fromJson(
                          LoopbackImSession::commandTextOf(message.message, "onlineDoc").toUtf8())
                          .object();
        if (command.value("cmd").toString() == cmd)
            ids << command.value("docID").toString();
    }
    return ids;
}

void tst_MutiDocManager::newWhiteboardGivesEveryoneTheSameId()
{
    m_context->setParameter(QStringLiteral("newScribble"), QStringLiteral("True"));
    const QString id = MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank");
    QCOMPARE(
            id,
            QString::fromLatin1(
                    QCryptographicHash::hash("default.blank_c1", QCryptographicHash::Md5).toHex()));
    // The type takes no part; the class does.
    QCOMPARE(MutiDocManager::makeDocID(DocType::PPT, "default.blank"), id);
    m_context->currentClass->id = QStringLiteral("c2");
    QVERIFY(MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank") != id);
}

void tst_MutiDocManager::classicWhiteboardGivesAFreshIdEachTime()
{
    const QString first = MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank");
    const QString second = MutiDocManager::makeDocID(DocType::WhiteBoard, "default.blank");
    QCOMPARE(first.size(), 32);
    QVERIFY(first != second);
}

// A whiteboard hands on a moment after it opened, a courseware once its
// page made its first jump; the calls behind them return at once and open
// in the order made. The same path twice is one document, announced again.
void tst_MutiDocManager::openingsTakeTurnsInCallOrder()
{
    makeBoard();
    QVERIFY(m_manager->openDoc(QStringLiteral("1.blank")));
    DocContainer *board = m_manager->getDocContainerByPath(QStringLiteral("1.blank"));
    QVERIFY(board);
    QVERIFY(m_manager->openDoc(kCourse));
    QVERIFY(m_manager->openDoc(QStringLiteral("2.blank")));
    QVERIFY(m_manager->openDoc(QStringLiteral("1.blank")));
    QVERIFY(!m_manager->getDocContainerByPath(kCourse));

    QTRY_VERIFY_WITH_TIMEOUT(m_manager->getDocContainerByPath(kCourse), kWaitMs);
    DocContainer *course = m_manager->getDocContainerByPath(kCourse);
    QCOMPARE(m_manager->getCurrentDocContainer(), course);
    // The page never loads here: the second whiteboard keeps waiting.
    QCoreApplication::processEvents();
    QVERIFY(!m_manager->getDocContainerByPath(QStringLiteral("2.blank")));
    QVERIFY(m_manager->isOpening());

    QVERIFY(QMetaObject::invokeMethod(course->doc()->getSlideAdapter(), "delayJump"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isOpening(), kWaitMs);
    DocContainer *second = m_manager->getDocContainerByPath(QStringLiteral("2.blank"));
    QVERIFY(second);
    QCOMPARE(m_manager->getDocContainers(), QList<DocContainer *>({board, course, second}));
    QCOMPARE(m_manager->getCurrentDocContainer(), board);
    QCOMPARE(sentDocIds("openDoc"),
             QStringList({board->getDocID(),
                          course->getDocID(),
                          second->getDocID(),
                          board->getDocID()}));
}

void tst_MutiDocManager::openingThatCannotStartEndsItsTurn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withClass");
    QTest::newRow("no class") << "1.blank" << false;
    QTest::newRow("empty path") << "" << true;
    QTest::newRow("no kind of document") << "notes.xyz" << true;
    QTest::newRow("web picture") << "https://cdn.example/photo.png" << true;
    QTest::newRow("picture that does not open") << "/nonexistent/photo.png" << true;
}

void tst_MutiDocManager::openingThatCannotStartEndsItsTurn()
{
    QFETCH(QString, path);
    QFETCH(bool, withClass);
    makeBoard();
    ClassEntry *currentClass = m_context->currentClass;
    if (!withClass)
        m_context->currentClass = nullptr;

    QVERIFY(!m_manager->openDoc(path));
    m_context->currentClass = currentClass;
    QVERIFY(m_manager->getDocContainers().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isOpening(), kWaitMs);
    // The next opening is not stuck behind it.
    QVERIFY(m_manager->openDoc(QStringLiteral("3.blank")));
    QVERIFY(m_manager->getDocContainerByPath(QStringLiteral("3.blank")));
}

void tst_MutiDocManager::newDocumentOpensOnlyFromTheQueue()
{
    makeBoard();
    QVERIFY(!m_manager->openNewDoc(QStringLiteral("4.blank"), QString(), QStringLiteral("x")));
    QVERIFY(m_manager->getDocContainers().isEmpty());
    QVERIFY(!m_manager->isOpening());

    const DocContainer *course = open(kCourse);
    QVERIFY(course);
    QVERIFY(m_manager->openDoc(QStringLiteral("https://cdn.example/other.html")));
    QVERIFY(m_manager->openNewDoc(QStringLiteral("4.blank"), QString(), QStringLiteral("x")));
    QTRY_VERIFY_WITH_TIMEOUT(teacherOpeningsSettled(), kWaitMs);
    // Once its turn came it opened as what its path names.
    const DocContainer *page = m_manager->getDocContainerByPath(QStringLiteral("4.blank"));
    QVERIFY(page);
    QCOMPARE(page->doc()->getType(), DocType::WhiteBoard);
}

void tst_MutiDocManager::removalOpensTheNeighbour_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("successor"); // empty: none is current
    QTest::newRow("between two") << "2.blank"
                                 << "2.blank"
                                 << "3.blank";
    QTest::newRow("the last") << "3.blank"
                              << "3.blank"
                              << "2.blank";
    QTest::newRow("not current") << "3.blank"
                                 << "1.blank"
                                 << "3.blank";
}

void tst_MutiDocManager::removalOpensTheNeighbour()
{
    QFETCH(QString, current);
    QFETCH(QString, removed);
    QFETCH(QString, successor);
    makeBoard();
    for (const char *path : {"1.blank", "2.blank", "3.blank"})
        QVERIFY(open(QLatin1String(path)));
    QVERIFY(open(current));
    const QString removedId = m_manager->getDocContainerByPath(removed)->getDocID();
    m_room->im.messages.clear();

    m_manager->removeDoc(removed);
    QTRY_VERIFY_WITH_TIMEOUT(teacherOpeningsSettled(), kWaitMs);

    QVERIFY(!m_manager->getDocContainerByPath(removed));
    QCOMPARE(m_manager->getDocContainers().size(), 2);
    const DocContainer *shown = m_manager->getCurrentDocContainer();
    QVERIFY(shown);
    QCOMPARE(shown->doc()->getFilePath(), successor);
    QCOMPARE(m_board->m_slideAdapter.data(), shown->doc()->getSlideAdapter());
    QCOMPARE(sentDocIds("removeDoc"), QStringList{removedId});
    // A successor takes the place on the students' boards too.
    QCOMPARE(sentDocIds("openDoc"),
             current == removed ? QStringList{shown->getDocID()} : QStringList());
}

void tst_MutiDocManager::removingAnUnknownPathStillStoresTheList()
{
    makeBoard();
    QVERIFY(open(QStringLiteral("1.blank")));
    serializationCenter *store = getSerializationCenter();
    store->setDocsList({});

    m_manager->removeDoc(QStringLiteral("9.blank"));

    QVector<DocNodeInfo> stored;
    store->getDocsList(stored);
    QCOMPARE(stored, QVector<DocNodeInfo>{DocNodeInfo(QStringLiteral("1.blank"), QString(), 4)});
    QCOMPARE(m_manager->getDocContainers().size(), 1);

    // The only document goes: nothing is current, nothing replaces it.
    m_manager->removeDoc(QStringLiteral("1.blank"));
    QVERIFY(!m_manager->getCurrentDocContainer());
    QVERIFY(!m_board->m_slideAdapter);
    store->getDocsList(stored);
    QVERIFY(stored.isEmpty());
}

void tst_MutiDocManager::whiteboardNumberingContinuesAboveEveryPage()
{
    serializationCenter *store = getSerializationCenter();
    store->setWhiteBoardStartIndex(3);
    makeBoard();
    QVERIFY(open(QStringLiteral("%1.blank").arg(7)));
    QCOMPARE(store->getWhiteBoardStartIndex(), 7);
    QVERIFY(open(QStringLiteral("2.blank")));
    QCOMPARE(store->getWhiteBoardStartIndex(), 7);
}

void tst_MutiDocManager::restoreBringsDocumentsBackClosed_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<QStringList>("restored");

    const QStringList all{"5.blank", "/media/lesson.mp4", kAudio};
    QTest::newRow("one to many") << int(AppMode1vsN) << "true" << all;
    QTest::newRow("large class") << int(AppModeLargeClass) << "false" << all;
    // The mixed stream carries only media the students fetch themselves.
    QTest::newRow("large class, mixed stream")
            << int(AppModeLargeClass) << "true" << QStringList{"5.blank", kAudio};
}

void tst_MutiDocManager::restoreBringsDocumentsBackClosed()
{
    QFETCH(int, appMode);
    QFETCH(QString, backupMixStream);
    QFETCH(QStringList, restored);
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("backupMixStream"), backupMixStream);
    serializationCenter *store = getSerializationCenter();
    const QVector<DocNodeInfo> stored{
            DocNodeInfo(QStringLiteral("5.blank"), QString(), 4),
            DocNodeInfo(QStringLiteral("/media/lesson.mp4"), QStringLiteral("Lesson"), 7),
            DocNodeInfo(kAudio, QStringLiteral("Song"), 8)};
    QPixmap picture(320, 200);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << picture;
    for (const DocNodeInfo &doc : stored)
        store->addDocToListIfNeeded(doc.docUrl, doc.docName, QString(), QString());
    store->setDocSnapShot(bytes, QString(), QStringLiteral("5.blank"), "c1", "0");
    store->setDocsList(stored);

    makeBoard();

    QStringList paths;
    for (const DocContainer *container : m_manager->getDocContainers())
        paths << container->doc()->getFilePath();
    QCOMPARE(paths, restored);
    QVERIFY(!m_manager->getCurrentDocContainer());
    QVERIFY(m_manager->getActivateDocContainers().isEmpty());
    QVERIFY(m_room->im.messages.isEmpty());
    const DocContainer *board = m_manager->getDocContainerByPath(QStringLiteral("5.blank"));
    QCOMPARE(board->thumbnail().size(), picture.size());
    const DocContainer *audio = m_manager->getDocContainerByPath(kAudio);
    QVERIFY(!audio->doc()->opened());
    QVERIFY(audio->thumbnail().isNull());
    QCOMPARE(audio->doc()->getFileName(), QStringLiteral("Song"));
}

void tst_MutiDocManager::oneMediaWindowPerKind_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("firstStays");

    const QString otherVideo = QStringLiteral("https://cdn.example/other.mp4");
    QTest::newRow("audio and video") << int(AppMode1vsN) << kAudio << kVideo << true;
    QTest::newRow("a second video") << int(AppMode1vsN) << kVideo << otherVideo << false;
    QTest::newRow("large class, audio then video")
            << int(AppModeLargeClass) << kAudio << kVideo << false;
}

void tst_MutiDocManager::oneMediaWindowPerKind()
{
    QFETCH(int, appMode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, firstStays);
    m_context->appMode = appMode;
    makeBoard();
    DocContainer *board = open(QStringLiteral("1.blank"));
    const DocContainer *firstMedia = open(first);
    QVERIFY(board && firstMedia);
    const QPointer<QWidget> firstWindow = firstMedia->doc()->getIsolatedWindow();
    QVERIFY(firstWindow && firstWindow->isVisible());

    DocContainer *secondMedia = open(second);
    QVERIFY(secondMedia);

    // The board's document stays on show either way.
    QCOMPARE(m_manager->getCurrentDocContainer(), board);
    QList<DocContainer *> active{board};
    // The active windows come by type: video before audio.
    if (firstStays)
        active << secondMedia << m_manager->getDocContainerByPath(first);
    else
        active << secondMedia;
    QCOMPARE(m_manager->getActivateDocContainers(), active);
    QCOMPARE(bool(firstWindow && firstWindow->isVisible()), firstStays);
    QVERIFY(secondMedia->doc()->getIsolatedWindow()->isVisible());
}

void tst_MutiDocManager::openingActiveMediaAgainOnlyRaisesIt()
{
    makeBoard();
    DocContainer *audio = open(kAudio);
    QVERIFY(audio);
    const QWidget *window = audio->doc()->getIsolatedWindow();
    QCOMPARE(audio->thumbnail().size(), QSize(160, 90));

    QVERIFY(open(kAudio) == audio);

    QCOMPARE(audio->doc()->getIsolatedWindow(), window);
    QCOMPARE(sentDocIds("openDoc"), QStringList{audio->getDocID()});
    QCOMPARE(m_manager->getActivateDocContainers(), QList<DocContainer *>{audio});
}

// The window's close and minimise buttons hide it, and a hidden media
// window closes its document here and on the students' boards.
void tst_MutiDocManager::hidingTheMediaWindowRemovesItsDocument_data()
{
    QTest::addColumn<bool>("byItem");
    QTest::newRow("window button") << false;
    QTest::newRow("item hidden") << true;
}

void tst_MutiDocManager::hidingTheMediaWindowRemovesItsDocument()
{
    QFETCH(bool, byItem);
    makeBoard();
    const DocContainer *video = open(kVideo);
    QVERIFY(video);
    const QString id = video->getDocID();
    auto *player = qobject_cast<AVPlayerBaseView *>(video->doc()->getIsolatedWindow());
    QVERIFY(player);

    if (byItem)
        video->doc()->hide();
    else
        Q_EMIT player->signal_hidden();

    QVERIFY(!m_manager->getDocContainerByPath(kVideo));
    QVERIFY(m_manager->getActivateDocContainers().isEmpty());
    QCOMPARE(sentDocIds("removeDoc"), QStringList{id});
    QVector<DocNodeInfo> stored;
    getSerializationCenter()->getDocsList(stored);
    QVERIFY(stored.isEmpty());
}

void tst_MutiDocManager::videoReopensWhereItWasClosed()
{
    makeBoard();
    DocContainer *video = open(kVideo);
    QVERIFY(video);
    auto *item = qobject_cast<AVDocItem *>(video->doc());
    QVERIFY(item);
    const QPointer<AVPlayerBaseView> first
            = qobject_cast<AVPlayerBaseView *>(item->getIsolatedWindow());
    QCOMPARE(first->size(), QSize(640, 360));
    // Where the media stands when the window closes.
    first->setStartPosition(42);
    QCOMPARE(first->getPlayingPosition(), 42);

    item->close();
    QVERIFY(!item->opened());
    QVERIFY(!item->getIsolatedWindow());
    QCOMPARE(item->getGeometry(), QRect(0, 0, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!first, kWaitMs);

    QVERIFY(item->open());
    const auto *second = qobject_cast<AVPlayerBaseView *>(item->getIsolatedWindow());
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->size(), QSize(640, 360));
    QCOMPARE(second->getPlayingPosition(), 42);
}

// The first load result of an opening is reported; the window shown again
// is no new opening.
void tst_MutiDocManager::mediaOpeningIsReportedOnce()
{
    QStringList reports;
    ReportManager::instance()->setBeaconSink([&reports](const QString &url) {
        const QUrlQuery beacon(QUrl(url).query(QUrl::FullyEncoded));
        const QString opt = beacon.queryItemValue("opt", QUrl::FullyDecoded);
        if (opt == QLatin1String("open_doc"))
            reports << opt;
        else if (opt == QLatin1String("open_doc_ret"))
            reports << opt + QLatin1Char(' ') + beacon.queryItemValue("extra", QUrl::FullyDecoded);
    });
    const auto noSink = qScopeGuard([] { ReportManager::instance()->setBeaconSink({}); });
    makeBoard();
    DocContainer *audio = open(kAudio);
    QVERIFY(audio);
    auto *player = qobject_cast<AVPlayerBaseView *>(audio->doc()->getIsolatedWindow());

    Q_EMIT player->signal_status_error(3, QStringLiteral("gone"));
    Q_EMIT player->signal_loaded();
    QVERIFY(open(kAudio));

    QCOMPARE(reports, QStringList({"open_doc", "open_doc_ret failed,code:3,msg:gone"}));
}

void tst_MutiDocManager::audioWindowSitsOverTheMixedPictureOrNot_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<bool>("onMainWindow");
    QTest::newRow("large class") << int(AppModeLargeClass) << "false" << true;
    QTest::newRow("large class, mixed stream") << int(AppModeLargeClass) << "true" << false;
    QTest::newRow("one to many") << int(AppMode1vsN) << "false" << false;
}

void tst_MutiDocManager::audioWindowSitsOverTheMixedPictureOrNot()
{
    QFETCH(int, appMode);
    QFETCH(QString, backupMixStream);
    QFETCH(bool, onMainWindow);
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("backupMixStream"), backupMixStream);
    makeBoard();
    const DocContainer *audio = open(kAudio);
    QVERIFY(audio);
    QWidget *expected
            = onMainWindow ? static_cast<QWidget *>(m_window.get()) : m_window->transparentLayer();
    QVERIFY(expected);
    QCOMPARE(audio->doc()->getIsolatedWindow()->parentWidget(), expected);
    QVERIFY(audio->doc()->isFixedSize());
}

void tst_MutiDocManager::thumbnailsAreStoredSmall_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("icon"); // empty: the board's picture
    QTest::newRow("whiteboard") << "3.blank"
                                << "";
    QTest::newRow("audio") << kAudio << ":/icon/images/class_mangaer_audio.png";
    QTest::newRow("video") << kVideo << ":/icon/images/class_mangaer_video.png";
}

void tst_MutiDocManager::thumbnailsAreStoredSmall()
{
    QFETCH(QString, path);
    QFETCH(QString, icon);
    makeBoard();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    DocContainer *container = open(path);
    QVERIFY(container);

    container->capture();

    QCOMPARE(container->thumbnail().size(), QSize(160, 90));
    if (!icon.isEmpty()) {
        // Whatever the board shows.
        QCOMPARE(container->thumbnail().toImage(),
                 QPixmap(icon)
                         .scaled(QSize(160, 90), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .toImage());
        return;
    }
    // A whiteboard's is kept under its page's path.
    serializationCenter *store = getSerializationCenter();
    const QByteArray bytes = store->getDocSnapShot(QString(), path, "c1", "0");
    QDataStream in(bytes);
    QPixmap stored;
    in >> stored;
    QCOMPARE(stored.toImage(), container->thumbnail().toImage());
}

QTEST_MAIN(tst_MutiDocManager)
#include "tst_mutidocmanager.moc"
