// The surface a media kit stand-in draws a stream into: a picture repaints
// the surface and what lies over it, never the widgets it covers.

#include "videosurface.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <thread>

namespace {

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject
{
public:
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        m_counts.insert(widget, 0);
    }
    int count(QWidget *widget) const { return m_counts.value(widget); }
    void reset()
    {
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            it.value() = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[static_cast<QWidget *>(watched)];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QWidget *, int> m_counts;
};

QImage picture(const QColor &colour)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestVideoSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framePaintsOnlyTheSurfaceAndItsOverlay_data();
    void framePaintsOnlyTheSurfaceAndItsOverlay();
    void viewShowsItsOwnCoverUntilPicturesCome();
    void busyViewTakesOnlyTheNewestPicture();
    void shownSizeFollowsTheView();
};

void TestVideoSurface::framePaintsOnlyTheSurfaceAndItsOverlay_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<bool>("resizedAfterAttach");
    // The client's style sheet gives every widget a background, which takes
    // away a widget's own claim to paint all of itself.
    const QString styleSheet = QStringLiteral("QWidget { background: transparent; }"
                                              "QFrame#seat { background: #303840; }");
    QTest::newRow("no style sheet") << QString() << false;
    QTest::newRow("application style sheet") << styleSheet << false;
    QTest::newRow("view laid out after the surface came") << styleSheet << true;
}

// A seat as the client builds one: a view the kit draws into, and over it a
// transparent layer carrying the seat's name.
void TestVideoSurface::framePaintsOnlyTheSurfaceAndItsOverlay()
{
    QFETCH(QString, styleSheet);
    QFETCH(bool, resizedAfterAttach);
    qApp->setStyleSheet(styleSheet);
    QWidget window;
    window.resize(640, 360);
    auto *page = new QWidget(&window);
    page->setObjectName(QStringLiteral("page"));
    page->setGeometry(window.rect());
    auto *seat = new QFrame(page);
    seat->setObjectName(QStringLiteral("seat"));
    seat->setGeometry(400, 20, 200, 112);
    auto *view = new QFrame(seat);
    view->setGeometry(resizedAfterAttach ? QRect(0, 0, 10, 10) : seat->rect());
    auto *overlay = new QWidget(seat);
    overlay->setGeometry(seat->rect());
    auto *layout = new QVBoxLayout(overlay);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Ms Lin"), overlay));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    KitBase::attachSurface({}, view, QStringLiteral("stream s1"));
    QTRY_VERIFY(VideoSurface::of(view));
    if (resizedAfterAttach)
        view->setGeometry(seat->rect());
    VideoSurface *surface = VideoSurface::of(view);
    KitBase::showFrame(view, picture(Qt::red));
    QTRY_VERIFY(surface->grab().toImage().pixelColor(5, 5) == QColor(Qt::red));

    PaintCounter counter;
    for (QWidget *widget : {static_cast<QWidget *>(&window),
                            page,
                            static_cast<QWidget *>(seat),
                            static_cast<QWidget *>(view),
                            static_cast<QWidget *>(surface),
                            overlay})
        counter.watch(widget);
    for (const QColor &colour : {QColor(Qt::green), QColor(Qt::blue), QColor(Qt::red)}) {
        KitBase::showFrame(view, picture(colour));
        QTRY_VERIFY(counter.count(surface) > 0);
        QCOMPARE(counter.count(&window), 0);
        QCOMPARE(counter.count(page), 0);
        QCOMPARE(counter.count(seat), 0);
        QCOMPARE(counter.count(view), 0);
        counter.reset();
    }
    qApp->setStyleSheet(QString());
}

// A seat waiting for a stream shows its own cover, not a test pattern naming
// the stream; the pictures cover it once they come, and a view given another
// stream shows its cover again until that stream's pictures come.
void TestVideoSurface::viewShowsItsOwnCoverUntilPicturesCome()
{
    QWidget window;
    window.resize(320, 180);
    auto *view = new QFrame(&window);
    view->setGeometry(window.rect());
    view->setStyleSheet(QStringLiteral("background: #303840;"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto shown = [&] {
        return window.grab().toImage().pixelColor(160, 150);
    };

    KitBase::attachSurface({}, view, QStringLiteral("stream app_3001_2001"));
    QTRY_VERIFY(VideoSurface::of(view));
    QCOMPARE(VideoSurface::of(view)->content(), QStringLiteral("stream app_3001_2001"));
    QCOMPARE(shown(), QColor(0x30, 0x38, 0x40));
    KitBase::showFrame(view, picture(Qt::red));
    QTRY_COMPARE(shown(), QColor(Qt::red));

    KitBase::attachSurface(view, view, QStringLiteral("stream app_3001_2002"));
    QTRY_COMPARE(shown(), QColor(0x30, 0x38, 0x40));
}

// A stream's thread brings pictures while the view's thread is busy: the
// view is handed the newest when it comes to it, and the kit holds none of
// the older ones meanwhile (a queue of them would show old pictures late and
// grow while the thread is busy); each hand-off paints the surface once.
void TestVideoSurface::busyViewTakesOnlyTheNewestPicture()
{
    QWidget window;
    window.resize(320, 180);
    auto *view = new QFrame(&window);
    view->setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    KitBase::attachSurface({}, view, QStringLiteral("stream s1"));
    QTRY_VERIFY(VideoSurface::of(view));
    VideoSurface *surface = VideoSurface::of(view);
    PaintCounter counter;
    counter.watch(surface);

    const int count = 20;
    QVector<QImage> sent;
    for (int i = 0; i < count; ++i)
        sent.append(picture(QColor(0, 10 * i, 0)));
    // This thread does not run its events while the stream's thread sends.
    QPointer<QWidget> target(view);
    std::thread stream([&] {
        for (const QImage &frame : qAsConst(sent))
            KitBase::showFrame(target, frame);
    });
    stream.join();
    for (int i = 0; i < count - 1; ++i)
        QVERIFY2(sent.at(i).isDetached(), qPrintable(QString::number(i)));

    QTRY_VERIFY(counter.count(surface) > 0);
    QTest::qWait(100);
    QCOMPARE(counter.count(surface), 1);
    QCOMPARE(surface->grab().toImage().pixelColor(5, 5), sent.last().pixelColor(0, 0));
}

// The size a stream's pictures are asked at is the one the surface paints
// (its view's, in pixels), as the view is resized, and none once the kit
// draws into another view.
void TestVideoSurface::shownSizeFollowsTheView()
{
    QWidget window;
    window.resize(640, 360);
    auto *view = new QFrame(&window);
    view->setGeometry(0, 0, 176, 99);
    auto *other = new QFrame(&window);
    other->setGeometry(200, 0, 320, 180);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPointer<QWidget> target(view);
    const qreal ratio = view->devicePixelRatioF();
    QCOMPARE(KitBase::shownSize(target), QSize());

    KitBase::attachSurface({}, view, QStringLiteral("stream s1"));
    QTRY_COMPARE(KitBase::shownSize(target), QSize(176, 99) * ratio);
    view->resize(320, 180);
    QTRY_COMPARE(KitBase::shownSize(target), QSize(320, 180) * ratio);

    KitBase::attachSurface(target, other, QStringLiteral("stream s1"));
    QTRY_VERIFY(VideoSurface::of(other));
    QTRY_COMPARE(KitBase::shownSize(target), QSize());
    QCOMPARE(KitBase::shownSize(other), QSize(320, 180) * ratio);
}

QTEST_MAIN(TestVideoSurface)
#include "tst_videosurface.moc"
