// Pictures from the whiteboard tool bar: a saved screenshot and a picture
// at an address go onto the page the class board's whiteboard shows (the real engine, loaded from
// this test's Frameworks folder), and the select tool is chosen after them.
#include "clientcontext.h"
#include "httpserver.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "view/classboard/classboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/scribbleviews/scribblebutton.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kDoc = QStringLiteral("whiteboard");

} // namespace

class tst_ScribbleFramePictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pictureFromAnAddress_data();
    void pictureFromAnAddress();
    void savedScreenshot();
    void pictureFitsTheBoard_data();
    void pictureFitsTheBoard();

private:
    ScribbleContext *page() const { return m_room->getContextByDocId(kDoc); }
    bool selectChosen() const { return m_room->getPenType() == Scribble::PenType_Select; }

    std::unique_ptr<LoopbackImSession> m_session;
    // The business client uploads the pictures to this loopback server.
    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    ScribbleFrame *m_tools = nullptr;
    ScribbleRoom *m_room = nullptr;
    QString m_picture;
};

void tst_ScribbleFramePictures::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    m_picture = TestEnvironment::writeFile(TestEnvironment::root() + "/pictures/board.png", {});
    QVERIFY(picture.save(m_picture));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(
            QStringLiteral("/file/upload"),
            200,
            R"({"status":"ok","message":"","data":{"name":"n","oss":"https://127.0.0.1:1/p.png"}})",
            "application/json");
}

void tst_ScribbleFramePictures::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_ScribbleFramePictures::init()
{
    m_context = m_loopback.reset();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = 2;
    // No room service answers here: entry is the engine's callback.
    m_context->setParameter(QStringLiteral("scribbleport"), QStringLiteral("1"));
    MainViewsCenter::initialize();
    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());
    m_window->resize(1280, 720);
    m_window->setupClassRoomPage();
    ClassBoard *board = MainViewsCenter::viewsCenter->getClassBoard();
    QVERIFY(board);
    m_tools = board->getScribbleFrame();
    m_room = board->getScribbleRoom();
    QVERIFY(m_tools && m_room);
    QVERIFY(m_room->initialize());
    m_room->EnterRoom(Scribble::seatRole_Teacher,
                      QStringLiteral("c1"),
                      QStringLiteral("me"),
                      Scribble::roomType_Other);
    m_room->onEnterSuccess();
    board->getWhiteBoardPanel()->setCurrentDoc(kDoc, 1);
    QVERIFY(page());
    QVERIFY(!page()->haveStoke());
    m_tools->setEnabled(true);
}

void tst_ScribbleFramePictures::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    MainViewsCenter::uninitialize();
    m_context = nullptr;
    UserManager::soleInstance->reset();
}

void tst_ScribbleFramePictures::pictureFromAnAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("an address") << "https://127.0.0.1/board.png";
    QTest::newRow("nothing") << "";
}

void tst_ScribbleFramePictures::pictureFromAnAddress()
{
    QFETCH(QString, url);
    emit NotificationCenter::instance()->signal_scribbleInsertRemoteImage(url);
    QCOMPARE(page()->haveStoke(), !url.isEmpty());
    // The select tool's animated click starts at once, or not at all.
    QCOMPARE(m_tools->getScribbleButton(QStringLiteral("selectButton"))->isDown(), !url.isEmpty());
    if (url.isEmpty())
        return;
    QString checked;
    QTRY_VERIFY((m_tools->getCheckedBtn(checked), checked == QLatin1String("selectButton")));
    QVERIFY(selectChosen());
}

void tst_ScribbleFramePictures::savedScreenshot()
{
    emit NotificationCenter::instance()->signal_insertImageToScribbleFromScreenShot(m_picture);
    QVERIFY(page()->haveStoke());
    // Uploaded, it stays.
    const auto uploads = [this] {
        const QList<HttpServer::Request> requests = m_loopback.server().requests();
        return std::count_if(requests.begin(), requests.end(), [](const HttpServer::Request &r) {
            return r.path == QLatin1String("/file/upload");
        });
    };
    QTRY_COMPARE(uploads(), 1);
    QCoreApplication::processEvents();
    QVERIFY(page()->haveStoke());
    QString checked;
    QTRY_VERIFY((m_tools->getCheckedBtn(checked), checked == QLatin1String("selectButton")));
}

void tst_ScribbleFramePictures::pictureFitsTheBoard_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(40, 30);
    QTest::newRow("wider than the board") << QSize(6000, 500);
    QTest::newRow("taller than the board") << QSize(400, 5000);
}

// A picture of any size lies wholly on the board and keeps its shape.
void tst_ScribbleFramePictures::pictureFitsTheBoard()
{
    QFETCH(QSize, size);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = TestEnvironment::root() + "/pictures/fits.png";
    QVERIFY(picture.save(path));
    // The board laid out on the shown window.
    m_window->show();
    QPixmap shown;
    QTRY_VERIFY(page()->capture(&shown));
    emit NotificationCenter::instance()->signal_insertImageToScribbleFromScreenShot(path);
    QVERIFY(page()->haveStoke());
    QVERIFY(page()->capture(&shown));
    const QImage board = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect blue;
    for (int y = 0; y < board.height(); ++y) {
        for (int x = 0; x < board.width(); ++x) {
            const QColor colour = board.pixelColor(x, y);
            if (colour.blue() > 200 && colour.red() < 50 && colour.alpha() > 200)
                blue |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!blue.isEmpty());
    // Not cut by the board's edges.
    QVERIFY2(board.rect().adjusted(1, 1, -1, -1).contains(blue),
             qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                                .arg(blue.width())
                                .arg(blue.height())
                                .arg(blue.x())
                                .arg(blue.y())
                                .arg(board.width())
                                .arg(board.height())));
    const double sent = double(size.width()) / size.height();
    const double drawn = double(blue.width()) / blue.height();
    QVERIFY2(qAbs(drawn - sent) / sent < 0.1, qPrintable(QString::number(drawn)));
}

QTEST_MAIN(tst_ScribbleFramePictures)
#include "tst_scribbleframepictures.moc"
