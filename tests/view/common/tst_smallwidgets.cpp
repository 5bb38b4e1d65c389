#include "testenvironment.h"
#include "view/common/animationbutton.h"
#include "view/common/circlewidget.h"
#include "view/common/commonhintbar.h"
#include "view/common/customedit.h"
#include "view/common/doubleclickableframe.h"
#include "view/common/flickermanager.h"
#include "view/common/giflabel.h"
#include "view/common/iconpushbutton.h"
#include "view/common/transparentlayer.h"

#include <QClipboard>
#include <QMovie>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

namespace {

QByteArray pngOf(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A ".pnga" file as the reward animations are written.
QByteArray pngaFile(int interval, const QList<QByteArray> &frames, int declaredCount = -1)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(1) << qint32(interval)
           << qint32(declaredCount < 0 ? frames.size() : declaredCount);
    for (const QByteArray &frame : frames)
        stream << frame;
    return bytes;
}

class CountingEdit : public CustomEdit
{
public:
    int changes = 0;

protected:
    void onTextChanged() override { ++changes; }
};

} // namespace

class tst_SmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void flickerBlinksRegisteredWidgets();
    void flickerGroupsByName();
    void pngaFiles_data();
    void pngaFiles();
    void animationButtonLoops();
    void customEditCutsAtTheCursor();
    void customEditPlainTextAndDisabling();
    void customEditStyles();
    void hintBarHidesItself();
    void transparentLayerLetsClicksThrough();
    void screenMaskPaintsItsMessage();
    void iconButton();
    void doubleClickableFrame();
    void circleWidget();
    void gifLabel();
};

void tst_SmallWidgets::flickerBlinksRegisteredWidgets()
{
    FlickerWork *work = FlickerManager::createFlickerManager("blinkTest", 5);
    QWidget parent;
    auto *a = new QWidget(&parent);
    auto *b = new QWidget(&parent);
    work->registerFlickWidget(a);
    work->registerFlickWidget(a);
    work->registerFlickWidget(b);
    QVERIFY(work->isFlickering());
    QTRY_VERIFY(a->isHidden());
    QCOMPARE(b->isHidden(), a->isHidden());
    QTRY_VERIFY(!a->isHidden());

    delete b;
    work->unregisterFlickWidget(a);
    QVERIFY(!work->isFlickering());
    const bool kept = a->isHidden();
    QTest::qWait(20);
    QCOMPARE(a->isHidden(), kept);

    work->registerFlickWidget(a);
    work->reset();
    QVERIFY(!work->isFlickering());
}

void tst_SmallWidgets::flickerGroupsByName()
{
    FlickerWork *hands = FlickerManager::createFlickerManager("flickHandsUp", 300);
    QCOMPARE(FlickerManager::createFlickerManager("flickHandsUp", 50), hands);
    QCOMPARE(FlickerManager::getFlickerManager("flickHandsUp"), hands);
    QCOMPARE(hands->interval(), 300);
    FlickerWork *fallback = FlickerManager::getFlickerManager("unknown");
    QVERIFY(fallback && fallback != hands);
    QCOMPARE(FlickerManager::getFlickerManager("other unknown"), fallback);
    QCOMPARE(fallback->interval(), FlickerManager::defaultIntervalMs);
    QVERIFY(FlickerManager::flickerinstance);
}

void tst_SmallWidgets::pngaFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("frames");
    const QList<QByteArray> two{pngOf(Qt::red), pngOf(Qt::blue)};
    QTest::newRow("two frames") << pngaFile(40, two) << true << 2;
    QTest::newRow("cut short") << pngaFile(40, two).left(30) << false << 0;
    QTest::newRow("count larger than the file") << pngaFile(40, two, 2000000000) << false << 0;
    QTest::newRow("no interval") << pngaFile(0, two) << false << 0;
    QTest::newRow("empty file") << QByteArray() << false << 0;
}

void tst_SmallWidgets::pngaFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    QFETCH(int, frames);
    const QString path = TestEnvironment::writeFile(
            TestEnvironment::root() + "/pnga/" + QTest::currentDataTag() + ".pnga", content);
    if (!loads)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PNGA file damaged.*"));
    PngaAnimation animation;
    QCOMPARE(animation.load(path), loads);
    QCOMPARE(animation.frames.size(), frames);
    if (loads)
        QCOMPARE(animation.frameIntervalMs, 40);
}

void tst_SmallWidgets::animationButtonLoops()
{
    const QString path = TestEnvironment::writeFile(TestEnvironment::root() + "/pnga/button.pnga",
                                                    pngaFile(5, {pngOf(Qt::red), pngOf(Qt::blue)}));
    AnimationButton button;
    button.resize(16, 16);
    button.show();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ERROR\\]: PNGA file open failed.*"));
    QVERIFY(!button.playPnga(TestEnvironment::root() + "/pnga/none.pnga"));
    QVERIFY(!button.isPlaying());

    QVERIFY(button.playPnga(path));
    QVERIFY(button.isPlaying());
    QSet<QRgb> seen;
    QTRY_VERIFY((seen.insert(button.grab().toImage().pixel(8, 8)), seen.size() >= 2));
    QVERIFY(seen.contains(QColor(Qt::red).rgb()));
    QVERIFY(seen.contains(QColor(Qt::blue).rgb()));

    button.stopPnga();
    QVERIFY(!button.isPlaying());
    const QRgb face = button.grab().toImage().pixel(8, 8);
    QVERIFY(face != QColor(Qt::red).rgb() && face != QColor(Qt::blue).rgb());
}

void tst_SmallWidgets::customEditCutsAtTheCursor()
{
    CountingEdit edit;
    edit.setMaxLength(10);
    edit.setPlainText("abcdefgh");
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(4);
    edit.setTextCursor(cursor);
    edit.insertPlainText("XYZW");
    // "abcd" + "XYZW" + "efgh" is 12: the last two typed go.
    QCOMPARE(edit.toPlainText(), QString("abcdXYefgh"));
    QCOMPARE(edit.textCursor().position(), 6);
    QVERIFY(edit.changes >= 2);
}

void tst_SmallWidgets::customEditPlainTextAndDisabling()
{
    CustomEdit edit;
    QVERIFY(!edit.acceptRichText());
    QVERIFY(!edit.acceptDrops());
    auto *mime = new QMimeData;
    mime->setHtml("<b>bold</b>");
    mime->setText("plain");
    QGuiApplication::clipboard()->setMimeData(mime);
    edit.paste();
    QCOMPARE(edit.toPlainText(), QString("plain"));
    QVERIFY(!edit.toHtml().contains("font-weight:600"));

    edit.simDisableEdit(true);
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.cursorWidth(), 0);
    QTest::keyClicks(&edit, "more");
    QCOMPARE(edit.toPlainText(), QString("plain"));
    edit.simDisableEdit(false);
    QCOMPARE(edit.cursorWidth(), 1);
    edit.setCursorToEnd();
    QTest::keyClicks(&edit, "!");
    QCOMPARE(edit.toPlainText(), QString("plain!"));
    edit.setCursorToHome();
    QCOMPARE(edit.textCursor().position(), 0);
}

void tst_SmallWidgets::customEditStyles()
{
    CustomEdit edit;
    edit.setHintText("Enter here");
    QCOMPARE(edit.placeholderText(), QString("Enter here"));
    edit.setCustomStyleSheet("color: grey;", "color: black;");
    QCOMPARE(edit.styleSheet(), QString("color: grey;"));
    edit.setPlainText("hello");
    QCOMPARE(edit.styleSheet(), QString("color: black;"));
    edit.setLineHeight(22);
    edit.setPlainText("hello again");
    QCOMPARE(int(edit.document()->firstBlock().blockFormat().lineHeight()), 22);
    edit.clear();
    QCOMPARE(edit.styleSheet(), QString("color: grey;"));
}

void tst_SmallWidgets::hintBarHidesItself()
{
    CommonHintBar bar;
    bar.setTipInfo("Sent too fast");
    QCOMPARE(bar.currentTipInfo(), QString("Sent too fast"));
    bar.setHideDelay(10);
    bar.show();
    QTRY_VERIFY(!bar.isVisible());
    bar.setHideDelay(60 * 1000);
    bar.show();
    bar.findChild<QToolButton *>("commonHintBarClose")->click();
    QVERIFY(!bar.isVisible());
}

void tst_SmallWidgets::transparentLayerLetsClicksThrough()
{
    QWidget window;
    window.resize(400, 300);
    auto *below = new QWidget(&window);
    below->setGeometry(window.rect());
    auto *layer = new TransparentLayer(&window);
    QCOMPARE(layer->geometry(), window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // No child shown: the whole layer lets the mouse through.
    QCOMPARE(window.childAt(50, 50), below);
    auto *chat = new QWidget(layer);
    chat->setGeometry(100, 100, 80, 60);
    chat->show();
    QCOMPARE(window.childAt(120, 120), chat);
    QCOMPARE(window.childAt(50, 50), below);
    chat->move(20, 20);
    QCOMPARE(window.childAt(30, 30), chat);
    QCOMPARE(window.childAt(120, 120), below);

    layer->SetTransparent(false, false);
    QVERIFY(!layer->isTransparent());
    QCOMPARE(window.childAt(300, 250), layer);
    layer->SetTransparent(true, true);
    QCOMPARE(window.childAt(300, 250), below);

    window.resize(600, 500);
    QTRY_COMPARE(layer->geometry(), window.rect());
}

void tst_SmallWidgets::screenMaskPaintsItsMessage()
{
    ScreenMask mask(nullptr);
    mask.resize(300, 200);
    const QImage empty = mask.grab().toImage();
    QCOMPARE(qAlpha(empty.pixel(150, 100)), 128);
    mask.setMessage("On refreshing classroom...");
    QCOMPARE(mask.message(), QString("On refreshing classroom..."));
    const QImage withText = mask.grab().toImage();
    int whitePixels = 0;
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x)
            whitePixels += qRed(withText.pixel(x, y)) > 200 ? 1 : 0;
    }
    QVERIFY(whitePixels > 100);
}

void tst_SmallWidgets::iconButton()
{
    const QString normal = TestEnvironment::root() + "/normal.png";
    const QString hover = TestEnvironment::root() + "/hover.png";
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(normal);
    image.fill(Qt::green);
    image.save(hover);

    IconPushButton button;
    button.setIconRcPath(normal, hover);
    button.setIconSize(16, 16);
    button.setTextWithSize("Tools", 13);
    button.setShowIconOnRight();
    button.setUp();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    auto *row = qobject_cast<QHBoxLayout *>(button.layout());
    QCOMPARE(qobject_cast<QLabel *>(row->itemAt(1)->widget())->text(), QString("Tools"));
    auto *icon = qobject_cast<QLabel *>(row->itemAt(2)->widget());
    QCOMPARE(icon->size(), QSize(16, 16));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).toImage().pixel(0, 0), QColor(Qt::green).rgb());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).toImage().pixel(0, 0), QColor(Qt::red).rgb());
    button.updateText("Tool case");
    QCOMPARE(button.labelText(), QString("Tool case"));
}

void tst_SmallWidgets::doubleClickableFrame()
{
    DoubleClickableFrame frame;
    QSignalSpy doubleClicked(&frame, &DoubleClickableFrame::signal_doubleClicked);
    QTest::mouseClick(&frame, Qt::LeftButton);
    QCOMPARE(doubleClicked.count(), 0);
    QTest::mouseDClick(&frame, Qt::LeftButton);
    QCOMPARE(doubleClicked.count(), 1);
}

void tst_SmallWidgets::circleWidget()
{
    CircleWidget circle;
    circle.setRoteImage(QString());
    circle.startCircle(true);
    QVERIFY(circle.isCircling());
    QTRY_VERIFY(circle.angle() >= 2 * CircleWidget::degreesPerTick);
    circle.startCircle(false);
    const int angle = circle.angle();
    QTest::qWait(3 * CircleWidget::tickMs);
    QCOMPARE(circle.angle(), angle);
}

void tst_SmallWidgets::gifLabel()
{
    GifLabel label;
    label.startMovie(true);
    QCOMPARE(label.movie(), nullptr);
    label.resize(40, 30);
    label.setGifPath(TestEnvironment::root() + "/none.gif");
    label.startMovie(true);
    QMovie *movie = label.movie();
    QVERIFY(movie);
    QCOMPARE(movie->scaledSize(), QSize(40, 30));
    label.startMovie(false);
    QCOMPARE(label.movie(), movie);
    QCOMPARE(movie->state(), QMovie::NotRunning);
}

QTEST_MAIN(tst_SmallWidgets)
#include "tst_smallwidgets.moc"
