// The document items: their names, opening once, and the online-document
// commands they send for their document through the real online-document
// session (the in-class session double records them).
#include "../adapter/imsession/sessiontestbed.h"
#include "logcapture.h"
#include "uisupport.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "docmanager/view/avdocitem.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

class tst_DocItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void itemsByType_data();
    void itemsByType();
    void names();
    void webTitleNamesTheCourseware();
    void opensOnce();
    void controlSync_data();
    void controlSync();
    void aspects_data();
    void aspects();
    void remoteOpen_data();
    void remoteOpen();
    void geometryUpdates_data();
    void geometryUpdates();

private:
    std::unique_ptr<DocItem> make(DocType::Type type, const QString &path);
    // The online-document commands sent since the last call.
    QList<QJsonObject> takeCommands();

    std::optional<SessionTestBed> m_bed;
    std::unique_ptr<DefaultOnlineDocSession> m_documents;
    std::unique_ptr<QWidget> m_window;
    QWidget *m_slideFrame = nullptr;
};

void tst_DocItem::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_DocItem::init()
{
    m_bed.emplace();
    m_bed->session().inclassOpen = true;
    m_documents = std::make_unique<DefaultOnlineDocSession>();
    OnlineDocSession::docSession = m_documents.get();
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(50, 60, 900, 700);
    m_slideFrame = new QWidget(m_window.get());
    m_slideFrame->setGeometry(30, 40, 800, 600);
    m_window->show();
}

void tst_DocItem::cleanup()
{
    m_window.reset();
    OnlineDocSession::docSession = nullptr;
    m_documents.reset();
    m_bed.reset();
}

std::unique_ptr<DocItem> tst_DocItem::make(DocType::Type type, const QString &path)
{
    return std::unique_ptr<DocItem>(
            DocContainer::createDocItem(type, QStringLiteral("doc1"), m_slideFrame, path));
}

QList<QJsonObject> tst_DocItem::takeCommands()
{
    QList<QJsonObject> commands;
    for (const LoopbackImSession::Message &message : qAsConst(m_bed->messages())) {
        const QString text = LoopbackImSession::commandTextOf(message.message, "onlineDoc");
        if (!text.isEmpty())
            commands << QJsonDocument::fromJson(text.toUtf8()).object();
    }
    m_bed->messages().clear();
    return commands;
}

void tst_DocItem::itemsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("itemType");
    QTest::addColumn<QString>("adapter");
    // The kind the web courseware player starts with, from its slide type;
    // the page tells its own kind once loaded.
    QTest::addColumn<int>("adapterKind");

    QTest::newRow("presentation") << 1 << "PPTDocItem" << 1 << "PPTAdapter" << 0;
    QTest::newRow("pdf") << 2 << "WebPPTDocItem" << 5 << "CefWebPPTAdapterAsync" << 2;
    QTest::newRow("picture") << 3 << "ImageDocItem" << 3 << "ImageAdapter" << 0;
    QTest::newRow("whiteboard") << 4 << "WhiteBoardDocItem" << 4 << "WhiteBoardAdapter" << 0;
    QTest::newRow("web courseware") << 5 << "WebPPTDocItem" << 5 << "CefWebPPTAdapterAsync" << 5;
    QTest::newRow("web picture") << 6 << "" << 0 << "" << 0;
    // Audio and video play in a player window of their own, with no adapter.
    QTest::newRow("video") << 7 << "VideoDocItem" << 7 << "" << 0;
    QTest::newRow("audio") << 8 << "AudioDocItem" << 8 << "" << 0;
    QTest::newRow("new document") << 9 << "" << 0 << "" << 0;
    QTest::newRow("10") << 10 << "" << 0 << "" << 0;
    QTest::newRow("icourse") << 11 << "WebPPTDocItem" << 5 << "CefWebPPTAdapterAsync" << 11;
    QTest::newRow("word") << 12 << "WebPPTDocItem" << 5 << "CefWebPPTAdapterAsync" << 12;
    QTest::newRow("13") << 13 << "WebPPTDocItem" << 5 << "CefWebPPTAdapterAsync" << 11;
    QTest::newRow("questions") << 14 << "WebPPTDocItem" << 5 << "CefWebPPTAdapterAsync" << 5;
    QTest::newRow("none") << 0 << "" << 0 << "" << 0;
}

void tst_DocItem::itemsByType()
{
    QFETCH(int, type);
    QFETCH(QString, item);
    QFETCH(int, itemType);
    QFETCH(QString, adapter);
    QFETCH(int, adapterKind);
    const std::unique_ptr<DocItem> doc = make(DocType::Type(type), QStringLiteral("x"));
    QCOMPARE(doc ? QString::fromLatin1(doc->metaObject()->className()) : QString(), item);
    if (!doc)
        return;
    QCOMPARE(int(doc->getType()), itemType);
    QCOMPARE(doc->isIsolatedWindow(), DocType::isMedia(type));
    if (adapter.isEmpty()) {
        QVERIFY(!doc->getSlideAdapter());
        return;
    }
    QCOMPARE(QString::fromLatin1(doc->getSlideAdapter()->metaObject()->className()), adapter);
    QCOMPARE(doc->getSlideAdapter()->getDocID(), QStringLiteral("doc1"));
    // Web courseware players know the kind of page they show.
    if (itemType == DocType::WebPPT)
        QCOMPARE(doc->getSlideAdapter()->getDocType(), adapterKind);
}

void tst_DocItem::names()
{
    const std::unique_ptr<DocItem> picture
            = make(DocType::Image, QStringLiteral("/home/t/lessons/map.png"));
    QCOMPARE(picture->getFileName(), QStringLiteral("map.png"));
    QCOMPARE(picture->getFixDocID().size(), 32);
    QSignalSpy renamed(picture.get(), &DocItem::signal_fileNameChanged);
    picture->setFileName(QStringLiteral("maps/World map.png"));
    QCOMPARE(picture->getFileName(), QStringLiteral("maps/World map.png"));
    QCOMPARE(picture->getDocName(), QStringLiteral("World map.png"));
    // An empty name brings the default back.
    picture->setFileName(QString());
    QCOMPARE(picture->getFileName(), QStringLiteral("map.png"));
    QCOMPARE(renamed.count(), 2);
    QCOMPARE(renamed.last().first().toString(), QStringLiteral("map.png"));

    const QRegularExpression moment(QStringLiteral("^whiteboard\\d{9}$"));
    const std::unique_ptr<DocItem> board = make(DocType::WhiteBoard, QStringLiteral("3.blank"));
    QVERIFY2(moment.match(board->getFileName()).hasMatch(), qPrintable(board->getFileName()));
}

void tst_DocItem::webTitleNamesTheCourseware()
{
    const std::unique_ptr<DocItem> course
            = make(DocType::WebPPT, QStringLiteral("https://cdn.example/c/deck.html"));
    QSignalSpy renamed(course.get(), &DocItem::signal_fileNameChanged);
    auto *player = course->getSlideAdapter();
    QVERIFY(QMetaObject::invokeMethod(
            player, "signal_onTitleChanged", Q_ARG(QString, QStringLiteral("Fractions"))));
    QCOMPARE(course->getFileName(), QStringLiteral("Fractions"));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first().first().toString(), QStringLiteral("Fractions"));

    // A name given by the teacher still wins.
    course->setFileName(QStringLiteral("Lesson 3"));
    QVERIFY(QMetaObject::invokeMethod(
            player, "signal_onTitleChanged", Q_ARG(QString, QStringLiteral("Decimals"))));
    QCOMPARE(course->getFileName(), QStringLiteral("Lesson 3"));
    QCOMPARE(renamed.last().first().toString(), QStringLiteral("Lesson 3"));
    course->setFileName(QString());
    QCOMPARE(course->getFileName(), QStringLiteral("Decimals"));
}

void tst_DocItem::opensOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dot.png"));
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QVERIFY(dot.save(path));

    const std::unique_ptr<DocItem> picture = make(DocType::Image, path);
    QVERIFY(!picture->opened());
    QVERIFY(picture->open());
    QVERIFY(picture->opened());
    QFile::remove(path);
    // Not read again.
    QVERIFY(picture->open());

    const std::unique_ptr<DocItem> broken = make(DocType::Image, dir.filePath("gone.png"));
    QSignalSpy exceptions(broken->getSlideAdapter(), &SlideAdapter::signal_exception);
    QVERIFY(!broken->open());
    QCOMPARE(exceptions.count(), 1);
    QVERIFY(broken->opened());

    const std::unique_ptr<DocItem> presentation = make(DocType::PPT, dir.filePath("a.pptx"));
    QVERIFY(!presentation->open());

    const std::unique_ptr<DocItem> board = make(DocType::WhiteBoard, QStringLiteral("1.blank"));
    QVERIFY(board->opened());
    QVERIFY(board->open());
    QVERIFY(board->getSlideAdapter()->getView()->parentWidget() == m_slideFrame);
}

void tst_DocItem::controlSync_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("warned");

    // Web courseware whose page has not told where it stands is on page 1.
    QTest::newRow("web courseware") << 5 << 1 << false << false;
    QTest::newRow("pdf") << 2 << 1 << true << false;
    QTest::newRow("icourse") << 11 << 1 << false << false;
    QTest::newRow("word") << 12 << 1 << true << false;
    // Question pages scroll once the page said it is one; until then the
    // player starts as plain web courseware.
    QTest::newRow("questions") << 14 << 1 << false << false;
    QTest::newRow("whiteboard") << 4 << 0 << false << false;
    QTest::newRow("picture") << 3 << 0 << false << false;
}

void tst_DocItem::controlSync()
{
    QFETCH(int, type);
    QFETCH(int, page);
    QFETCH(bool, scrolls);
    QFETCH(bool, warned);
    const std::unique_ptr<DocItem> doc = make(DocType::Type(type), QStringLiteral("x.png"));
    LogCapture log;
    doc->synchronizeControl(QStringLiteral("s1"));
    const QList<QJsonObject> commands = takeCommands();
    QCOMPARE(commands.size(), scrolls ? 2 : 1);
    QCOMPARE(commands.at(0).value("cmd").toString(), QStringLiteral("gotoDocPage"));
    QCOMPARE(commands.at(0).value("docID").toString(), QStringLiteral("doc1"));
    QCOMPARE(commands.at(0).value("pageIndex").toInt(), page);
    QCOMPARE(commands.at(0).value("stepIndex").toInt(), 0);
    if (scrolls) {
        QCOMPARE(commands.at(1).value("cmd").toString(), QStringLiteral("scrollPage"));
        QCOMPARE(commands.at(1).value("pageIndex").toInt(), page);
        QCOMPARE(commands.at(1).value("rate").toDouble(), 0.0);
    }
    QCOMPARE(log.count("why? webppt, pageindex got 0.", QtWarningMsg), warned ? 1 : 0);
    for (const LoopbackImSession::Message &message : qAsConst(m_bed->messages()))
        QCOMPARE(message.target, QStringLiteral("s1"));
}

void tst_DocItem::aspects_data()
{
    QTest::addColumn<QString>("aspects");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("sent");

    // Only a window of its own has a geometry to tell.
    QTest::newRow("both, whiteboard") << "" << 4 << QStringList{"gotoDocPage"};
    QTest::newRow("geometry, whiteboard") << "geometry" << 4 << QStringList{};
    QTest::newRow("control, whiteboard") << "control" << 4 << QStringList{"gotoDocPage"};
    QTest::newRow("cased") << "Control|Geometry" << 4 << QStringList{};
    QTest::newRow("geometry, video") << "geometry" << 7 << QStringList{"updateDocGeometry"};
    // Page control does not apply to media: its player tells its state.
    QTest::newRow("control, video") << "control" << 7 << QStringList{"updateAVDocControl"};
}

void tst_DocItem::aspects()
{
    QFETCH(QString, aspects);
    QFETCH(int, type);
    QFETCH(QStringList, sent);
    const std::unique_ptr<DocItem> doc
            = make(DocType::Type(type), QStringLiteral("https://cdn.example/a.mp4"));
    doc->synchronize(aspects, QStringLiteral("s1"));
    QStringList names;
    for (const QJsonObject &command : takeCommands())
        names << command.value("cmd").toString();
    QCOMPARE(names, sent);
}

void tst_DocItem::remoteOpen_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("backups");

    const QString a = QStringLiteral("https://a.example/v.mp4");
    const QString b = QStringLiteral("https://b.example/v.mp4");
    const QString c = QStringLiteral("https://c.example/v.mp4");
    QTest::newRow("video with two backups")
            << 7 << a + ";" + b + ";" + c << QStringList{"https://old"} << a << QStringList{b, c};
    QTest::newRow("video, empty parts dropped")
            << 7 << ";" + a + ";;" + b + ";" << QStringList{} << a << QStringList{b};
    QTest::newRow("video alone keeps the stored backups")
            << 7 << a << QStringList{b} << a << QStringList{b};
    QTest::newRow("one part and separators")
            << 8 << a + ";" << QStringList{b} << a + ";" << QStringList{b};
    QTest::newRow("courseware is not split")
            << 5 << a + ";" + b << QStringList{c} << a + ";" + b << QStringList{c};
}

void tst_DocItem::remoteOpen()
{
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QStringList, stored);
    QFETCH(QString, url);
    QFETCH(QStringList, backups);
    const std::unique_ptr<DocItem> doc = make(DocType::Type(type), path);
    doc->setBackupList(stored);
    doc->setFileName(QStringLiteral("Film"));
    doc->remoteOpen(QString());
    const QList<QJsonObject> commands = takeCommands();
    QCOMPARE(commands.size(), 1);
    const QJsonObject open = commands.first();
    QCOMPARE(open.value("cmd").toString(), QStringLiteral("openDoc"));
    QCOMPARE(open.value("docType").toInt(), int(doc->getType()));
    QCOMPARE(open.value("docUrl").toString(), url);
    QCOMPARE(open.value("docName").toString(), QStringLiteral("Film"));
    QStringList sentBackups;
    for (const QJsonValue &backup : open.value("backupUrls").toArray())
        sentBackups << backup.toString();
    QCOMPARE(sentBackups, backups);
}

void tst_DocItem::geometryUpdates_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("sent");

    // Window rectangles are in screen coordinates, the slide frame 800 x 600.
    QTest::newRow("inside") << false << QRect(200, 250, 320, 180) << true;
    QTest::newRow("one pixel more") << false << QRect(0, 0, 801, 601) << true;
    QTest::newRow("too wide") << false << QRect(0, 0, 802, 100) << false;
    QTest::newRow("too tall") << false << QRect(0, 0, 100, 602) << false;
    QTest::newRow("full screen") << true << QRect(0, 0, 800, 600) << true;
}

void tst_DocItem::geometryUpdates()
{
    QFETCH(bool, fullScreen);
    QFETCH(QRect, rect);
    QFETCH(bool, sent);
    const std::unique_ptr<DocItem> doc
            = make(DocType::Audio, QStringLiteral("https://cdn.example/a.mp3"));
    doc->onGeometryUpdated(fullScreen, rect);
    const QList<QJsonObject> commands = takeCommands();
    QCOMPARE(commands.size(), sent ? 1 : 0);
    if (!sent)
        return;
    const QJsonObject geometry = commands.first();
    const QRect expected
            = fullScreen ? rect : rect.translated(-m_slideFrame->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(geometry.value("cmd").toString(), QStringLiteral("updateDocGeometry"));
    QCOMPARE(geometry.value("fullScreen").toInt(), fullScreen ? 1 : 0);
    QCOMPARE(QRect(geometry.value("x").toInt(),
                   geometry.value("y").toInt(),
                   geometry.value("w").toInt(),
                   geometry.value("h").toInt()),
             expected);
    QCOMPARE(geometry.value("cw").toInt(), 800);
    // The audio player keeps its size.
    QCOMPARE(geometry.value("fixed").toInt(), 1);
}

QTEST_MAIN(tst_DocItem)
#include "tst_docitem.moc"
