#include "view/snapshootview/snapimageviewer.h"

#include <QtTest>

Q_DECLARE_METATYPE(Qt::Alignment)

namespace {

// A widget of a fixed preferred size, as a button or tool bar is.
class Sized : public QWidget
{
public:
    Sized(QSize hint, QWidget *parent)
        : QWidget(parent)
        , m_hint(hint)
    {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

const QRect kArea(0, 0, 400, 300);

// The area the layout has to place in, without margins.
struct Host
{
    Host()
    {
        widget.resize(kArea.size());
        layout = new OverlayStackLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    QWidget widget;
    OverlayStackLayout *layout = nullptr;
};

} // namespace

// A bar that asks the layout for another place.
class Asking : public Sized
{
    Q_OBJECT

public:
    explicit Asking(QWidget *parent)
        : Sized(QSize(60, 20), parent)
    {}

Q_SIGNALS:
    void offsetWanted(const QPoint &offset);
    void alignmentWanted(Qt::Alignment alignment);
};

class AskingObject : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void offsetWanted(const QPoint &offset);
};

// Widgets floated over an area, each by its own alignment and offset.
class tst_OverlayStackLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void allStayVisible();
    void sameOffsetKeepsThePlace();
    void senderSlots();
};

void tst_OverlayStackLayout::placement_data()
{
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("expanding");
    QTest::addColumn<QRect>("expected");

    // The viewer's close button and tool bar.
    QTest::newRow("top-right, in by 8") << Qt::Alignment(Qt::AlignRight | Qt::AlignTop)
                                        << QPoint(-8, 8) << false << QRect(332, 8, 60, 20);
    QTest::newRow("bottom centre, up by 8") << Qt::Alignment(Qt::AlignHCenter | Qt::AlignBottom)
                                            << QPoint(0, -8) << false << QRect(170, 272, 60, 20);
    QTest::newRow("centred") << Qt::Alignment(Qt::AlignCenter) << QPoint() << false
                             << QRect(170, 140, 60, 20);
    QTest::newRow("expanding, offset 10") << Qt::Alignment(Qt::AlignLeft | Qt::AlignTop)
                                          << QPoint(10, 0) << true << QRect(10, 0, 390, 20);
    // Two flags of one direction are no alignment of it.
    QTest::newRow("right and justify") << Qt::Alignment(Qt::AlignRight | Qt::AlignJustify)
                                       << QPoint() << false << QRect(0, 0, 60, 20);
    QTest::newRow("bottom and vcenter")
            << Qt::Alignment(Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignRight) << QPoint()
            << false << QRect(340, 0, 60, 20);
}

void tst_OverlayStackLayout::placement()
{
    QFETCH(Qt::Alignment, alignment);
    QFETCH(QPoint, offset);
    QFETCH(bool, expanding);
    QFETCH(QRect, expected);

    Host host;
    OverlayStackLayout *layout = host.layout;
    auto *widget = new Sized(QSize(60, 20), &host.widget);
    if (expanding)
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QCOMPARE(layout->insertWidget(0, widget, alignment, offset), 0);
    layout->setGeometry(kArea);
    QCOMPARE(widget->geometry(), expected);
}

void tst_OverlayStackLayout::allStayVisible()
{
    QWidget host;
    auto *layout = new OverlayStackLayout(&host);
    auto *picture = new Sized(QSize(50, 50), &host);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *close = new Sized(QSize(20, 20), &host);
    layout->insertWidget(0, picture, Qt::Alignment());
    layout->insertWidget(1, close, Qt::AlignRight | Qt::AlignTop, QPoint(-8, 8));
    host.resize(kArea.size());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(picture->isVisible());
    QVERIFY(close->isVisible());
    // A plain stacked layout would stretch both over the whole area.
    QCOMPARE(close->size(), QSize(20, 20));
    QCOMPARE(picture->geometry(), layout->contentsRect());

    // Back to stacking all from one at a time: laid out again.
    layout->setStackingMode(QStackedLayout::StackOne);
    close->setGeometry(0, 0, 1, 1);
    layout->setStackingMode(QStackedLayout::StackAll);
    QCOMPARE(close->size(), QSize(20, 20));
}

void tst_OverlayStackLayout::sameOffsetKeepsThePlace()
{
    Host host;
    OverlayStackLayout *layout = host.layout;
    auto *widget = new Sized(QSize(60, 20), &host.widget);
    layout->insertWidget(0, widget, Qt::AlignRight | Qt::AlignTop, QPoint(-8, 8));
    layout->setGeometry(kArea);

    // Moved by hand: only a new layout pass would put it back.
    widget->move(1, 1);
    layout->setOffset(widget, QPoint(-8, 8));
    QCOMPARE(widget->pos(), QPoint(1, 1));
    layout->setGeometry(kArea);
    QCOMPARE(widget->pos(), QPoint(1, 1));

    layout->setOffset(widget, QPoint(-4, 4));
    QCOMPARE(widget->pos(), QPoint(336, 4));
}

void tst_OverlayStackLayout::senderSlots()
{
    Host host;
    OverlayStackLayout *layout = host.layout;
    auto *bar = new Asking(&host.widget);
    layout->insertWidget(0, bar, Qt::AlignLeft | Qt::AlignTop);
    host.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.widget));
    QTRY_COMPARE(bar->geometry(), QRect(0, 0, 60, 20));
    connect(bar, &Asking::offsetWanted, layout, &OverlayStackLayout::setSenderOffset);
    connect(bar, &Asking::alignmentWanted, layout, &OverlayStackLayout::setSenderAlignment);

    emit bar->alignmentWanted(Qt::AlignRight | Qt::AlignBottom);
    QTRY_COMPARE(bar->geometry(), QRect(340, 280, 60, 20));
    emit bar->offsetWanted(QPoint(-8, -8));
    QCOMPARE(bar->geometry(), QRect(332, 272, 60, 20));

    // A sender that is no widget has nothing to place.
    AskingObject stranger;
    connect(&stranger, &AskingObject::offsetWanted, layout, &OverlayStackLayout::setSenderOffset);
    emit stranger.offsetWanted(QPoint(1, 1));
    QCOMPARE(bar->geometry(), QRect(332, 272, 60, 20));
    QVERIFY(!stranger.property("positionOffset").isValid());
}

QTEST_MAIN(tst_OverlayStackLayout)
#include "tst_overlaystacklayout.moc"
