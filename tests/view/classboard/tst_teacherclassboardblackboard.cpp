#include "boardprobe.h"
#include "classboardfixture.h"
#include "httpserver.h"
#include "loopbackcontext.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "webpagesupport.h"

#include "adapter/docadapter/slideadapter.h"
#include "clientcontext.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"
#include "notificationcenter.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "scribbleengine.h"
#include "utils/standardpath/standardpath.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <cefmanager.h>

#include <QDataStream>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 20000;
constexpr int kBrowserWaitMs = 60000;
// Web courseware pages served from the loopback (set once the server
// listens); the second lies in the courseware cache with a picture of page 2
// only.
QString kDeck;
QString kCachedDeck;
const QSize kCachedPictureSize(300, 200);
// In the courseware cache too, with a page picture that is no picture.
QString kBrokenDeck;
const QRect kStroke(0, 0, 24, 24);

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

QColor pageColour(int page)
{
    static const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    return colours.at(page % colours.size());
}

// The whiteboard engine's part: strokes per page, a square each, drawn
// black on a transparent layer of the area's size. What the board does not
// call does nothing.
class StrokeArea : public Scribble::IArea
{
public:
    explicit StrokeArea(QSize size)
        : m_size(size)
    {}

    bool QueryInterface(int, void **) override { return false; }
    int AddRef() override { return ++m_count; }
    int Release() override
    {
        const int count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    bool Init(Scribble::IAreaCallBack *, const QString &, Scribble::IRoom *, QWidget *) override
    {
        return true;
    }
    void Close() override {}
    void Attached() override {}
    void setDrawArea(int, int, int, int) override {}
    void updateCanvasArea(int, int) override {}
    void setScrollOffset(int) override {}
    int getCanvasHeight() override { return m_size.height(); }
    void ShowPage(int index) override { currentPage = index; }
    void hidePage(int) override {}
    void DestroyAllPages() override { strokes.clear(); }
    void setCmdType(Scribble::CmdType) override {}
    bool getCmdState(Scribble::CmdType) override { return false; }
    void insertImage(const QString &, bool) override {}
    bool smartpenReconnect() override { return false; }
    void resetSmartPenAdapter() override {}
    bool unserializePage(QDataStream &, int, bool) override { return false; }
    bool capture(QPixmap *out) override
    {
        if (failCapture)
            return false;
        QPixmap layer(m_size);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        for (const QRect &stroke : strokes.value(currentPage))
            painter.fillRect(stroke, Qt::black);
        *out = layer;
        return true;
    }
    bool haveStoke() override { return !strokes.value(currentPage).isEmpty(); }
    void serializePage(QDataStream &stream, int page) override
    {
        stream << QStringLiteral("strokes of page %1").arg(page);
    }

    QMap<int, QList<QRect>> strokes;
    int currentPage = 0;
    bool failCapture = false;

private:
    QSize m_size;
    int m_count = 1;
};

// A room whose engine is loaded: it hands out stroke areas.
class EngineRoom : public ScribbleRoom
{
public:
    bool initialize() override { return m_initialized = true; }
    bool isInitialized() const override { return m_initialized; }
    Scribble::IArea *createScribbleArea() override { return new StrokeArea(QSize(200, 150)); }

private:
    bool m_initialized = false;
};

// Pages of a PDF as pdfinfo reads them: count and the first page's size.
struct PdfFacts
{
    int pages = 0;
    QString pageSize;
};

PdfFacts pdfFacts(const QString &path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(kWaitMs) || pdfinfo.exitCode() != 0)
        return {};
    PdfFacts facts;
    const QStringList lines = QString::fromUtf8(pdfinfo.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Pages:")))
            facts.pages = line.section(':', 1).trimmed().toInt();
        else if (line.startsWith(QLatin1String("Page size:")))
            facts.pageSize = line.section(':', 1).trimmed();
    }
    return facts;
}

// The colour at the centre of every page, in page order, as pdftoppm draws
// them.
QList<QColor> pdfPageCentres(const QString &path, const QString &scratch)
{
    QProcess render;
    const QString prefix = scratch + QStringLiteral("/page");
    render.start(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), path, prefix});
    if (!render.waitForFinished(kWaitMs) || render.exitCode() != 0)
        return {};
    QList<QColor> centres;
    QDir folder(scratch);
    const QStringList pages
            = folder.entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        const QImage image(folder.filePath(page));
        centres << image.pixelColor(image.width() / 2, image.height() / 2);
    }
    return centres;
}

// Equal but for what the PDF's image compression may shift.
bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12
           && qAbs(a.blue() - b.blue()) <= 12;
}

// A courseware of the cache with its index page; returns its page-picture
// folder.
QString makeCacheEntry(const QString &url)
{
    const QString entry = QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0)
                          + QStringLiteral("/webppt/") + WebPPTCacheManager::getMD5ForPath(url);
    const QString docFolder = entry + QStringLiteral("/course");
    QFile index(docFolder + QStringLiteral("/index.html"));
    QFile done(entry + QStringLiteral("/done"));
    if (!QDir().mkpath(docFolder + QStringLiteral("/png")) || !index.open(QIODevice::WriteOnly)
        || !done.open(QIODevice::WriteOnly))
        return QString();
    // The cache serves an entry only to the host it was fetched from.
    done.write(QJsonDocument(QJsonObject{{"indexfilename", "index.html"},
                                         {"dirpath", docFolder},
                                         {"remoteurl", url}})
                       .toJson());
    return docFolder + QStringLiteral("/png");
}

QList<int> readIndexFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 count = 0;
    in >> count;
    QList<int> pages;
    for (quint32 i = 0; i < count; ++i) {
        qint32 page = 0;
        in >> page;
        pages << page;
    }
    return in.atEnd() ? pages : QList<int>{-1};
}

} // namespace

class BlackboardProbe : public TeacherBoardProbe<>
{
public:
    explicit BlackboardProbe(QWidget *parent)
        : TeacherBoardProbe(parent)
    {
        m_scribbleRoom = QSharedPointer<ScribbleRoom>(new EngineRoom);
    }

    void enterDocuments()
    {
        m_mainContent = 2;
        m_DocManager = MutiDocManager::instance()->init(this);
        m_whiteBoardPanel->show();
    }
};

/*
 * Keeping what the teacher wrote: the page cache in a real data folder, the
 * page-index file, the PDF of all written pages checked with poppler, the
 * single-page picture, the retry, and the strokes stored in the real
 * class-state store.
 */
class tst_TeacherClassBoardBlackboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eachWrittenPageOnceInPageOrder();
    void cachedCoursewarePageKeepsItsOwnPicture();
    void otherDocumentsAreNotSavedAll();
    void brokenCachePictureClearsOnlyItsCache();
    void brokenOwnPictureDeletesNothing();
    void pdfPagesFollowTheContentShape_data();
    void pdfPagesFollowTheContentShape();
    void namesAndTheRememberedFolder();
    void namesFromOutsideStayInTheirFolder();
    void cancelledOrBlockedFolderChoiceSavesNothing_data();
    void cancelledOrBlockedFolderChoiceSavesNothing();
    void failedCopyOffersRetry();
    void whiteboardSaveAllSavesOnePicture();
    void saveCurrentWithoutDocumentShowsToast();
    void exerciseSnapshotWritesThePageAtItsPath();
    void snapshotOfHiddenBoardEndsEmpty();
    void failedCaptureCachesNothing();
    void scribbleInitFailureShowsToast();
    void serializedStrokesReachTheStore_data();
    void serializedStrokesReachTheStore();

private:
    DocItem *openDeck(const QString &url, const QString &name);
    CefWebPPTAdapterAsync *webAdapter(DocItem *doc) const;
    // Turns the document to page as its player does: the board caches the
    // page on show first.
    void turnTo(DocItem *doc, int page);
    // Shows page in its own colour, with the drawing on that page.
    void showPage(DocItem *doc, int page);
    StrokeArea *drawOn(DocItem *doc, int page);
    QString imagesDir(DocItem *doc) const;
    QString docDir(DocItem *doc) const;
    QStringList savedPdfs() const;
    void saveAll();

    LoopbackContext m_loopback;
    HttpServer m_pages;
    ClientContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    BlackboardProbe *m_board = nullptr;
    std::unique_ptr<QTemporaryDir> m_target;
    QStringList m_chooserCalls;
    QString m_chosenFolder;
    QString m_chosenFile;
};

void tst_TeacherClassBoardBlackboard::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    QVERIFY(UserStateStore::start());
    QVERIFY(m_pages.listen());
    kDeck = m_pages.url(QStringLiteral("/course/deck/index.html")).toString();
    kCachedDeck = m_pages.url(QStringLiteral("/course/cached/index.html")).toString();
    kBrokenDeck = m_pages.url(QStringLiteral("/course/broken/index.html")).toString();
    for (const QString &deck : {kDeck, kCachedDeck, kBrokenDeck})
        serveCoursewarePage(m_pages, QUrl(deck).path());

    // The courseware caches of kCachedDeck and kBrokenDeck, as earlier
    // downloads left them.
    const QString cachedPages = makeCacheEntry(kCachedDeck);
    QVERIFY(!cachedPages.isEmpty());
    QImage cachedPage(kCachedPictureSize, QImage::Format_RGB32);
    cachedPage.fill(Qt::magenta);
    QVERIFY(cachedPage.save(cachedPages + QStringLiteral("/2.png")));
    const QString brokenPages = makeCacheEntry(kBrokenDeck);
    QFile broken(brokenPages + QStringLiteral("/3.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
}

void tst_TeacherClassBoardBlackboard::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_TeacherClassBoardBlackboard::init()
{
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    m_context->currentClass->title = QStringLiteral("Algebra");

    m_window = std::make_unique<MainWindow>();
    m_window->resize(1024, 700);
    m_window->show();
    ToastTipManager::instance()->init(m_window.get());

    m_target = std::make_unique<QTemporaryDir>();
    QVERIFY(m_target->isValid());
    m_chosenFolder = m_target->path();
    m_chosenFile.clear();
    m_chooserCalls.clear();

    m_board = new BlackboardProbe(m_window.get());
    m_board->setup();
    m_board->attachClassBoardHeaderBar(new TestHeaderBar(m_window.get()));
    m_board->resize(1000, 640);
    m_board->show();
    m_board->enterDocuments();
    m_board->setSaveLocationChooser([this](QWidget *,
                                           ClassBoard::SaveTarget target,
                                           const QString &,
                                           const QString &startPath) {
        const bool folder = target == ClassBoard::SaveTarget::Folder;
        m_chooserCalls << (folder ? QStringLiteral("folder ") : QStringLiteral("file "))
                                  + startPath;
        return folder ? m_chosenFolder : m_chosenFile;
    });
}

void tst_TeacherClassBoardBlackboard::cleanup()
{
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_board = nullptr;
    MutiDocManager::instance()->unInit();
    m_window.reset();
    m_target.reset();
    // The cache of the class outlives a board, not a test.
    QString data;
    if (StandardPath::getAppDataSubDir(QStringLiteral("blackboard_writing"), data))
        QDir(data).removeRecursively();
}

DocItem *tst_TeacherClassBoardBlackboard::openDeck(const QString &url, const QString &name)
{
    m_board->openDoc(url, name);
    const DocContainer *container = m_board->m_DocManager->getDocContainerByPath(url);
    DocItem *doc = container ? container->doc() : nullptr;
    if (doc) {
        // The courseware view shows its page in the page's own colour, with
        // the browser's drawing out of the way, once the page loaded.
        const CefWebPPTAdapterAsync *web = webAdapter(doc);
        if (web && !QTest::qWaitFor([web] { return web->IsloadCompleted(); }, kBrowserWaitMs))
            return nullptr;
        QWidget *view = doc->getSlideAdapter()->getView();
        view->setAutoFillBackground(true);
        for (QWidget *browser :
             view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            browser->hide();
        showPage(doc, 1);
    }
    return doc;
}

CefWebPPTAdapterAsync *tst_TeacherClassBoardBlackboard::webAdapter(DocItem *doc) const
{
    return qobject_cast<CefWebPPTAdapterAsync *>(doc->getSlideAdapter());
}

void tst_TeacherClassBoardBlackboard::turnTo(DocItem *doc, int page)
{
    // A courseware player says so itself when it turns.
    if (!webAdapter(doc))
        Q_EMIT NotificationCenter::instance()->signal_beforeChangeDocPage();
    showPage(doc, page);
}

void tst_TeacherClassBoardBlackboard::showPage(DocItem *doc, int page)
{
    SlideAdapter *adapter = doc->getSlideAdapter();
    if (adapter->getCurrentPageIndex() != page)
        adapter->toPage(page, 0);
    // The page says where it went.
    if (!QTest::qWaitFor([adapter, page] { return adapter->getCurrentPageIndex() == page; },
                         kBrowserWaitMs))
        qWarning("showPage: the page did not turn to %d", page);
    QWidget *view = adapter->getView();
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, pageColour(page));
    view->setPalette(palette);
    if (ScribbleContext *context = m_board->m_scribbleRoom->getContextByDocId(doc->getDocID()))
        static_cast<StrokeArea *>(context->scribbleArea())->currentPage = page;
}

StrokeArea *tst_TeacherClassBoardBlackboard::drawOn(DocItem *doc, int page)
{
    // The room is entered with its engine loaded, as the board's join does.
    m_board->m_scribbleRoom->initialize();
    ScribbleContext *context = m_board->m_scribbleRoom->createOrGetContextByDocId(doc->getDocID());
    auto *area = static_cast<StrokeArea *>(context->scribbleArea());
    area->strokes[page] << kStroke;
    area->currentPage = doc->getCurrentPageIndex();
    return area;
}

QString tst_TeacherClassBoardBlackboard::docDir(DocItem *doc) const
{
    QString data;
    StandardPath::getAppDataDir(data);
    return QStringLiteral("%1/blackboard_writing/%2/%3")
            .arg(data, m_context->currentClass->getClassId(), doc->getFixDocID());
}

QString tst_TeacherClassBoardBlackboard::imagesDir(DocItem *doc) const
{
    return docDir(doc) + QStringLiteral("/images");
}

QStringList tst_TeacherClassBoardBlackboard::savedPdfs() const
{
    return QDir(m_chosenFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

void tst_TeacherClassBoardBlackboard::saveAll()
{
    Q_EMIT NotificationCenter::instance()->signal_saveAllBlackBoard();
}

void tst_TeacherClassBoardBlackboard::eachWrittenPageOnceInPageOrder()
{
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.pptx"));
    QVERIFY(doc);
    // Page 3 is written on and visited three times; page 1 is left with
    // nothing written and comes first in the file.
    turnTo(doc, 3);
    drawOn(doc, 3);
    turnTo(doc, 1);
    turnTo(doc, 3);
    turnTo(doc, 1);
    turnTo(doc, 3);
    turnTo(doc, 2);
    const QString index = imagesDir(doc) + QStringLiteral("/data.txt");
    QTRY_COMPARE_WITH_TIMEOUT(readIndexFile(index), (QList<int>{1, 3}), kWaitMs);
    QVERIFY(QFile::exists(imagesDir(doc) + QStringLiteral("/3_sc.png")));

    // Save all caches page 2 on show, then prints 1, 2 and 3 once each.
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);
    QCOMPARE(readIndexFile(index), (QList<int>{1, 3, 2}));
    const QString pdf = m_chosenFolder + '/' + savedPdfs().first();
    QCOMPARE(pdfFacts(pdf).pages, 3);
    QTemporaryDir scratch;
    const QList<QColor> centres = pdfPageCentres(pdf, scratch.path());
    QCOMPARE(centres.size(), 3);
    for (int page = 1; page <= 3; ++page)
        QVERIFY2(sameColour(centres.at(page - 1), pageColour(page)),
                 qPrintable(centres.at(page - 1).name()));

    // The written page carries its writing over the courseware.
    const QImage combined(imagesDir(doc) + QStringLiteral("/3.png"));
    QCOMPARE(combined.pixelColor(kStroke.center()).rgb(), QColor(Qt::black).rgb());
    QCOMPARE(combined.pixelColor(kStroke.right() + 10, 5).rgb(), pageColour(3).rgb());
    QVERIFY(shownToastTexts().contains(text("saveBlackBoardWringAlllOK")));
    QVERIFY(!shownToastTexts().contains(text("saveingBlackBoardWringAlll")));
}

void tst_TeacherClassBoardBlackboard::cachedCoursewarePageKeepsItsOwnPicture()
{
    // Nothing is drawn on this courseware: it has no drawing context.
    DocItem *doc = openDeck(kCachedDeck, QStringLiteral("Cached.html"));
    QVERIFY(doc);
    turnTo(doc, 2);
    QVERIFY(webAdapter(doc)->isCachedPage(2));
    turnTo(doc, 1);
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);

    const QDir images(imagesDir(doc));
    QVERIFY(!images.exists(QStringLiteral("2_ppt.png")));
    QVERIFY(images.exists(QStringLiteral("1_ppt.png")));
    QVERIFY(!images.exists(QStringLiteral("1_sc.png")));
    QVERIFY(!images.exists(QStringLiteral("2_sc.png")));
    const SlideAdapter *adapter = doc->getSlideAdapter();
    QCOMPARE(QImage(images.filePath(QStringLiteral("2.png"))).size(), kCachedPictureSize);
    QCOMPARE(QImage(images.filePath(QStringLiteral("1.png"))).size(),
             QSize(adapter->getContentWidth(), adapter->getContentHeight()));
    QCOMPARE(pdfFacts(m_chosenFolder + '/' + savedPdfs().first()).pages, 2);
}

// Only web courseware's written pages become a PDF: another document's save
// is told as failed, and no empty file is written for it.
void tst_TeacherClassBoardBlackboard::otherDocumentsAreNotSavedAll()
{
    const QString photo = m_target->filePath(QStringLiteral("photo.png"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(photo));
    DocItem *doc = openDeck(photo, QStringLiteral("photo.png"));
    QVERIFY(doc);
    QCOMPARE(doc->getType(), DocType::Image);
    drawOn(doc, 1);
    saveAll();
    QTRY_VERIFY_WITH_TIMEOUT(shownToastTexts().contains(text("failedToSaveBlackboard")), kWaitMs);
    QVERIFY(!shownToastTexts().contains(text("saveingBlackBoardWringAlll")));
    QVERIFY(!shownToastTexts().contains(text("saveBlackBoardWringAlllOK")));
    QVERIFY(savedPdfs().isEmpty());
    QVERIFY(!QFileInfo::exists(imagesDir(doc) + QStringLiteral("/1.png")));
}

void tst_TeacherClassBoardBlackboard::brokenCachePictureClearsOnlyItsCache()
{
    DocItem *doc = openDeck(kBrokenDeck, QStringLiteral("Broken.html"));
    QVERIFY(doc);
    const QString pages = QFileInfo(webAdapter(doc)->getCachedPagePath(3)).absolutePath();
    turnTo(doc, 3);
    turnTo(doc, 1);
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);
    // Page 3 is left out; the cache's page pictures go, so that it fetches
    // them again, and nothing beside them.
    QCOMPARE(pdfFacts(m_chosenFolder + '/' + savedPdfs().first()).pages, 1);
    QVERIFY(!QFileInfo::exists(pages));
    QVERIFY(QFileInfo::exists(QFileInfo(pages).absolutePath() + QStringLiteral("/index.html")));
    QVERIFY(!QFile::exists(imagesDir(doc) + QStringLiteral("/3.png")));
    QVERIFY(QFile::exists(imagesDir(doc) + QStringLiteral("/1.png")));
}

void tst_TeacherClassBoardBlackboard::brokenOwnPictureDeletesNothing()
{
    // A class whose id says "png": its cache folders are still no
    // courseware cache.
    m_context->currentClass->id = QStringLiteral("png-class");
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.pptx"));
    QVERIFY(doc);
    const QString images = imagesDir(doc);
    QVERIFY(images.contains(QLatin1String("/png-class/")));
    turnTo(doc, 2);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(images + QStringLiteral("/1_ppt.png")), kWaitMs);
    QFile broken(images + QStringLiteral("/1_ppt.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("no picture");
    broken.close();
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);
    QCOMPARE(pdfFacts(m_chosenFolder + '/' + savedPdfs().first()).pages, 1);
    QVERIFY(QFile::exists(images + QStringLiteral("/2.png")));
    QVERIFY(QFile::exists(images + QStringLiteral("/data.txt")));
}

void tst_TeacherClassBoardBlackboard::pdfPagesFollowTheContentShape_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("landscape") << QSize(800, 450) << "800 x 450 pts";
    // The writer's default: A4.
    QTest::newRow("portrait") << QSize(400, 600) << "595 x 842 pts (A4)";
}

void tst_TeacherClassBoardBlackboard::pdfPagesFollowTheContentShape()
{
    QFETCH(QSize, content);
    QFETCH(QString, pageSize);
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.pptx"));
    QVERIFY(doc);
    doc->getSlideAdapter()->getView()->resize(content);
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);
    const PdfFacts facts = pdfFacts(m_chosenFolder + '/' + savedPdfs().first());
    QCOMPARE(facts.pages, 1);
    QCOMPARE(facts.pageSize, pageSize);
}

void tst_TeacherClassBoardBlackboard::namesAndTheRememberedFolder()
{
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.v2.pptx"));
    QVERIFY(doc);
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);
    QCOMPARE(m_chooserCalls, QStringList{"folder " + StandardPath::getDesktopPath()});
    const QRegularExpression copyName(QStringLiteral("^Algebra-Deck\\.v2-\\d{8}_\\d{6}\\.pdf$"));
    QVERIFY2(copyName.match(savedPdfs().first()).hasMatch(), qPrintable(savedPdfs().first()));
    QVERIFY(QFile::exists(
            QStringLiteral("%1/Algebra-Deck.v2-%2.pdf").arg(docDir(doc), doc->getDocID())));

    // The same document again: the same folder, without asking.
    QFile::remove(m_chosenFolder + '/' + savedPdfs().first());
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);
    QCOMPARE(m_chooserCalls.size(), 1);

    // The board's reset forgets the folder.
    m_board->reset();
    QVERIFY(m_board->m_blackBoardSaveDirs.isEmpty());
}

void tst_TeacherClassBoardBlackboard::namesFromOutsideStayInTheirFolder()
{
    m_context->currentClass->title = QStringLiteral("../../Al/ge\\bra\n");
    DocItem *doc = openDeck(kDeck, QStringLiteral(".hidden/../deck.pptx"));
    QVERIFY(doc);
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(savedPdfs().size(), 1, kWaitMs);
    const QString name = savedPdfs().first();
    QVERIFY2(name.startsWith(QLatin1String("____Al_ge_bra_-hidden___deck-")), qPrintable(name));
    // Nothing landed outside the chosen folder or the document's folder.
    QCOMPARE(QDir(m_chosenFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{name});
    QCOMPARE(QDir(docDir(doc)).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
}

void tst_TeacherClassBoardBlackboard::cancelledOrBlockedFolderChoiceSavesNothing_data()
{
    QTest::addColumn<bool>("dialogOnShow");
    QTest::addColumn<int>("chooserCalls");
    QTest::newRow("empty-choice") << false << 1;
    // With another dialog tracked, the save is given up without asking.
    QTest::newRow("dialog-on-show") << true << 0;
}

void tst_TeacherClassBoardBlackboard::cancelledOrBlockedFolderChoiceSavesNothing()
{
    QFETCH(bool, dialogOnShow);
    QFETCH(int, chooserCalls);
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.pptx"));
    QVERIFY(doc);
    m_chosenFolder.clear();
    QWidget other;
    if (dialogOnShow)
        m_window->onDialogShown(&other);
    saveAll();
    // The page on show is cached whatever the answer.
    QTRY_COMPARE_WITH_TIMEOUT(
            readIndexFile(imagesDir(doc) + QStringLiteral("/data.txt")), QList<int>{1}, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_chooserCalls.size(), chooserCalls, kWaitMs);
    QCOMPARE(QDir(docDir(doc)).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 0);
    QVERIFY(!shownToastTexts().contains(text("saveingBlackBoardWringAlll")));
    QVERIFY(m_board->m_blackBoardSaveDirs.isEmpty());
    if (dialogOnShow)
        m_window->onDialogShown(nullptr);
}

void tst_TeacherClassBoardBlackboard::failedCopyOffersRetry()
{
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.pptx"));
    QVERIFY(doc);
    m_chosenFolder = m_target->filePath(QStringLiteral("gone/away"));
    // Save again once, then give up.
    DialogAnswerer answerer;
    answerer.setAnswer([&answerer](QDialog *dialog) {
        DialogAnswerer::pressButton(answerer.count() == 1 ? QStringLiteral("okButton")
                                                          : QStringLiteral("cancelButton"))(dialog);
    });
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 2, kWaitMs);
    QCOMPARE(answerer.texts().first(), text("saveBlackBoardWringAlllRetryDlgText"));
    QCOMPARE(answerer.lastVisibleButtons().size(), 2);
    // The second run used the folder of the first without asking.
    QCOMPARE(m_chooserCalls.size(), 1);
    QVERIFY(!shownToastTexts().contains(text("saveingBlackBoardWringAlll")));
    QVERIFY(!shownToastTexts().contains(text("saveBlackBoardWringAlllOK")));
    // The document's own PDF was built; only the copy failed.
    QCOMPARE(QDir(docDir(doc)).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
}

void tst_TeacherClassBoardBlackboard::whiteboardSaveAllSavesOnePicture()
{
    m_board->newWhiteBoard();
    const DocItem *doc = m_board->m_DocManager->getCurrentDocContainer()->doc();
    QCOMPARE(doc->getType(), DocType::WhiteBoard);
    m_chosenFile = m_target->filePath(QStringLiteral("board"));
    QSignalSpy saved(NotificationCenter::instance(), &NotificationCenter::signal_saveBlackboardend);
    saveAll();
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kWaitMs);
    const QString path = m_chosenFile + QStringLiteral(".png");
    QCOMPARE(saved.first().first().toString(), path);
    QVERIFY(!QImage(path).isNull());
    QCOMPARE(m_chooserCalls.size(), 1);
    QVERIFY(m_chooserCalls.first().startsWith(QLatin1String("file ")));
    QVERIFY(savedPdfs().isEmpty());
}

void tst_TeacherClassBoardBlackboard::saveCurrentWithoutDocumentShowsToast()
{
    QSignalSpy saved(NotificationCenter::instance(), &NotificationCenter::signal_saveBlackboardend);
    Q_EMIT NotificationCenter::instance()->signal_saveSingleBlackBoard();
    QVERIFY(shownToastTexts().contains(text("coursewareNotVisible")));
    QVERIFY(m_chooserCalls.isEmpty());
    QCOMPARE(saved.size(), 0);
}

void tst_TeacherClassBoardBlackboard::exerciseSnapshotWritesThePageAtItsPath()
{
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.pptx"));
    QVERIFY(doc);
    drawOn(doc, 1);
    const QString path = m_target->filePath(QStringLiteral("exercise.png"));
    QSignalSpy saved(NotificationCenter::instance(), &NotificationCenter::signal_saveBlackboardend);
    m_board->saveBlackBoardForExercises(path);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kWaitMs);
    QCOMPARE(saved.first().first().toString(), path);
    const QImage picture(path);
    const SlideAdapter *adapter = doc->getSlideAdapter();
    QCOMPARE(picture.size(), QSize(adapter->getContentWidth(), adapter->getContentHeight()));
    QCOMPARE(picture.pixelColor(kStroke.center()).rgb(), QColor(Qt::black).rgb());
    QCOMPARE(picture.pixelColor(kStroke.right() + 10, 5).rgb(), pageColour(1).rgb());
    QVERIFY(m_chooserCalls.isEmpty());
}

void tst_TeacherClassBoardBlackboard::snapshotOfHiddenBoardEndsEmpty()
{
    QVERIFY(openDeck(kDeck, QStringLiteral("Deck.pptx")));
    m_board->m_whiteBoardPanel->hide();
    const QString path = m_target->filePath(QStringLiteral("exercise.png"));
    QSignalSpy saved(NotificationCenter::instance(), &NotificationCenter::signal_saveBlackboardend);
    m_board->saveBlackBoardForExercises(path);
    // The exercise waiting for the picture hears that none comes.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toString(), QString());
    QVERIFY(shownToastTexts().contains(text("coursewareNotVisible")));
    QVERIFY(!QFile::exists(path));
}

void tst_TeacherClassBoardBlackboard::failedCaptureCachesNothing()
{
    DocItem *doc = openDeck(kDeck, QStringLiteral("Deck.pptx"));
    QVERIFY(doc);
    drawOn(doc, 1)->failCapture = true;
    // The capture fails at once: nothing is asked of the courseware.
    saveAll();
    turnTo(doc, 2);
    QVERIFY(!QFile::exists(imagesDir(doc) + QStringLiteral("/data.txt")));
    QVERIFY(m_chooserCalls.isEmpty());
}

void tst_TeacherClassBoardBlackboard::scribbleInitFailureShowsToast()
{
    // The program's room without an engine cannot initialise.
    m_board->m_scribbleRoom = QSharedPointer<ScribbleRoom>::create();
    m_board->scribbleInit();
    QVERIFY(shownToastTexts().contains(text("scribbleInitializeFailed")));
    QCOMPARE(m_board->m_scribbleRole, 1);
}

void tst_TeacherClassBoardBlackboard::serializedStrokesReachTheStore_data()
{
    QTest::addColumn<QString>("docId");
    QTest::addColumn<QString>("pageId");
    QTest::addColumn<QByteArray>("stored");
    const auto strokesOf = [](int page) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << QStringLiteral("strokes of page %1").arg(page);
        return bytes;
    };
    const QByteArray page7 = strokesOf(7);
    const QByteArray page0 = strokesOf(0);
    QTest::newRow("page") << "doc-a"
                          << "7" << page7;
    QTest::newRow("not-a-number") << "doc-a"
                                  << "x9" << page0;
    QTest::newRow("no-doc-id") << ""
                               << "8" << QByteArray();
    QTest::newRow("no-page-id") << "doc-a"
                                << "" << QByteArray();
}

void tst_TeacherClassBoardBlackboard::serializedStrokesReachTheStore()
{
    QFETCH(QString, docId);
    QFETCH(QString, pageId);
    QFETCH(QByteArray, stored);
    const QString url
            = QStringLiteral("https://cdn.example/strokes/%1.html").arg(QTest::currentDataTag());
    serializationCenter *store = getSerializationCenter();
    store->setIsTeacher(true);
    store->setClassId(QStringLiteral("i1"), QStringLiteral("c1"));
    m_board->m_scribbleRoom->initialize();
    QVERIFY(m_board->m_scribbleRoom->createOrGetContextByDocId(QStringLiteral("doc-a")));

    m_board->saveScribbleSerializedData(docId, url, pageId);
    QSignalSpy read(store, &serializationCenter::signal_read_scribbledata_finished);
    store->getScribbleDataWithCompleteNotify(pageId.isEmpty() ? QStringLiteral("0") : pageId, url);
    QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, kWaitMs);
    QCOMPARE(read.first().at(2).toByteArray(), stored);
}

QTEST_MAIN(tst_TeacherClassBoardBlackboard)
#include "tst_teacherclassboardblackboard.moc"
