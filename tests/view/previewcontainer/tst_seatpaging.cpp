#include "view/previewcontainer/seatpaging.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace SeatPaging;

namespace {

// Seats written as their states, one digit each ("0" empty, "1" absent,
// "2" seated, "3" away), optionally with their seat orders.
class SeatRow
{
public:
    explicit SeatRow(const QString &states, const QList<qint64> &orders = {})
    {
        for (int i = 0; i < states.size(); ++i) {
            auto seat = std::make_unique<StudentFrame>();
            seat->state = states.at(i).digitValue();
            seat->assigned = seat->state != StudentFrame::State_Empty;
            seat->userId = QString::number(i);
            seat->seatOrder = i < orders.size() ? orders.at(i) : -1;
            m_seats.append(seat.get());
            m_owned.push_back(std::move(seat));
        }
    }

    Seats &seats() { return m_seats; }

    // The seats' user ids in list order.
    QStringList ids() const
    {
        QStringList ids;
        for (const StudentFrame *seat : m_seats)
            ids << seat->userId;
        return ids;
    }

    void show(const QList<bool> &visible)
    {
        for (int i = 0; i < m_seats.size(); ++i)
            m_seats.at(i)->visible = visible.at(i);
    }

private:
    Seats m_seats;
    std::vector<std::unique_ptr<StudentFrame>> m_owned;
};

// "1" for a seat on the page, "0" for one off it.
QString pattern(const QList<bool> &visible)
{
    QString text;
    for (bool shown : visible)
        text += shown ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

/*
 * The page arithmetic of the small-class rows: which seats a page shows,
 * where turning a page lands, the page arrows, the seat order, and the page
 * a roll call brings up.
 */
class tst_SeatPaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startOfAPage_data();
    void startOfAPage();
    void fiveSeatPages_data();
    void fiveSeatPages();
    void ownSeatPageButtons_data();
    void ownSeatPageButtons();
    void sixteenSeatPages_data();
    void sixteenSeatPages();
    void seatOrder_data();
    void seatOrder();
    void fiveSeatRollCall_data();
    void fiveSeatRollCall();
    void sixteenSeatRollCall_data();
    void sixteenSeatRollCall();
};

void tst_SeatPaging::startOfAPage_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected");

    QTest::newRow("next page") << "222222222" << 0 << 6 << 1 << 6;
    QTest::newRow("previous page") << "222222222" << 6 << 6 << -1 << 0;
    QTest::newRow("no next page") << "222222222" << 6 << 6 << 1 << 6;
    QTest::newRow("next skips the absent") << "2121212121212" << 0 << 3 << 1 << 6;
    QTest::newRow("last seat") << "2222" << 3 << 2 << 1 << 3;
    QTest::newRow("previous from the start") << "1122" << 0 << 2 << -1 << 2;
    QTest::newRow("previous with none seated") << "111" << 2 << 2 << -1 << 0;
    QTest::newRow("refresh finds a seated one") << "11122" << 1 << 2 << 0 << 3;
    QTest::newRow("refresh without one") << "2111" << 1 << 2 << 0 << 1;
    QTest::newRow("refresh past the end") << "22" << 5 << 2 << 0 << 5;
}

void tst_SeatPaging::startOfAPage()
{
    QFETCH(QString, states);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, direction);
    SeatRow row(states);

    QTEST(downStudentStartIndex(row.seats(), start, count, direction), "expected");
}

void tst_SeatPaging::fiveSeatPages_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("newStart");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<int>("fillers");
    QTest::addColumn<bool>("stripShown");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");

    QTest::newRow("three fit") << "222111" << 0 << 0 << 0 << "111000" << 0 << false << false
                               << false;
    QTest::newRow("eight: first page")
            << "22222222" << 0 << 0 << 0 << "11111100" << 0 << true << false << true;
    QTest::newRow("eight: next page")
            << "22222222" << 0 << 1 << 6 << "00000011" << 4 << true << true << false;
    QTest::newRow("eight: back") << "22222222" << 6 << -1 << 0 << "11111100" << 0 << true << false
                                 << true;
    QTest::newRow("two away keep their seats")
            << "33222222" << 0 << 0 << 0 << "11111100" << 0 << true << false << true;
    QTest::newRow("six away: no seated student")
            << "3333332" << 0 << 0 << 0 << "1111110" << 0 << false << false << false;
    QTest::newRow("a page turn with few students stays")
            << "2222" << 0 << 1 << 0 << "1111" << 0 << false << false << false;
}

void tst_SeatPaging::fiveSeatPages()
{
    QFETCH(QString, states);
    QFETCH(int, start);
    QFETCH(int, direction);
    SeatRow row(states);

    const FiveSeatPage page = fiveSeatPage(row.seats(), start, 6, direction);
    row.show(page.visible);
    const PageButtons strip = fiveSeatPageButtons(row.seats(), 6);

    QTEST(page.start, "newStart");
    QTEST(pattern(page.visible), "visible");
    QTEST(page.fillers, "fillers");
    QTEST(strip.shown, "stripShown");
    QTEST(strip.left, "left");
    QTEST(strip.right, "right");
}

// The student's row: the own seat stands apart, always shown; the arrows
// count only the classmates (an own seat away still holds a place).
void tst_SeatPaging::ownSeatPageButtons_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("seatsPerPage");
    QTest::addColumn<bool>("stripShown");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");

    QTest::newRow("own seated, the classmates fit") << "22222"
                                                    << "11111" << 0 << 4 << false << false << false;
    QTest::newRow("own first, classmates before the page")
            << "2222222"
            << "1000111" << 0 << 4 << true << true << false;
    QTest::newRow("own away holds a place") << "3222222"
                                            << "1111100" << 0 << 5 << true << false << true;
    QTest::newRow("no own seat") << "2222222"
                                 << "1111000" << -1 << 4 << true << false << true;
}

void tst_SeatPaging::ownSeatPageButtons()
{
    QFETCH(QString, states);
    QFETCH(QString, visible);
    QFETCH(int, own);
    QFETCH(int, seatsPerPage);
    SeatRow row(states);
    QList<bool> shown;
    for (const QChar digit : visible)
        shown << (digit == QLatin1Char('1'));
    row.show(shown);

    const PageButtons strip = fiveSeatPageButtons(row.seats(), seatsPerPage, own);

    QTEST(strip.shown, "stripShown");
    QTEST(strip.left, "left");
    QTEST(strip.right, "right");
}

void tst_SeatPaging::sixteenSeatPages_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<int>("assigned");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("newStart");
    QTest::addColumn<bool>("stripShown");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");

    QTest::newRow("20 of 32: first page") << 32 << 20 << 0 << 0 << 0 << true << false << true;
    QTest::newRow("20 of 32: second page") << 32 << 20 << 0 << 1 << 16 << true << true << false;
    QTest::newRow("20 of 32: no third page") << 32 << 20 << 16 << 1 << 16 << true << true << false;
    QTest::newRow("20 of 20: second page") << 20 << 20 << 0 << 1 << 16 << true << true << false;
    QTest::newRow("back below zero") << 32 << 20 << 0 << -1 << 0 << true << false << true;
    QTest::newRow("16 fit on one page") << 16 << 16 << 0 << 1 << 0 << false << false << false;
}

void tst_SeatPaging::sixteenSeatPages()
{
    QFETCH(int, seats);
    QFETCH(int, assigned);
    QFETCH(int, start);
    QFETCH(int, direction);
    SeatRow row(QString(assigned, QLatin1Char('1')) + QString(seats - assigned, QLatin1Char('0')));

    const int newStart = sixteenSeatStart(start, direction, seats, 16);
    const PageButtons strip = sixteenSeatPageButtons(row.seats(), newStart, 16);

    QTEST(newStart, "newStart");
    QTEST(strip.shown, "stripShown");
    QTEST(strip.left, "left");
    QTEST(strip.right, "right");
}

void tst_SeatPaging::seatOrder_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<QList<qint64>>("orders");
    QTest::addColumn<bool>("sixteen");
    QTest::addColumn<QStringList>("ids");

    const QList<qint64> none;
    QTest::newRow("five: seated and away first")
            << "120312" << none << false << QStringList{"1", "3", "5", "0", "2", "4"};
    // First seated earlier comes first; never seated, then empty, last.
    QTest::newRow("sixteen: by first seating") << "02212" << QList<qint64>{-1, 300, 100, -1, 200}
                                               << true << QStringList{"2", "4", "1", "3", "0"};
    QTest::newRow("sixteen: never seated keep their order")
            << "1111" << QList<qint64>{-1, -1, 50, -1} << true << QStringList{"2", "0", "1", "3"};
}

void tst_SeatPaging::seatOrder()
{
    QFETCH(QString, states);
    QFETCH(QList<qint64>, orders);
    QFETCH(bool, sixteen);
    SeatRow row(states, orders);

    sixteen ? resortSixteenSeats(row.seats()) : resortFiveSeats(row.seats());

    QTEST(row.ids(), "ids");
    for (int i = 0; i < row.seats().size(); ++i)
        QCOMPARE(row.seats().at(i)->fiveOrder, i);
}

void tst_SeatPaging::fiveSeatRollCall_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("newStart"); // -1: the page stays

    const QString twenty(20, QLatin1Char('2'));
    QTest::newRow("all fit") << "2222" << 0 << 3 << 0;
    QTest::newRow("on the page") << twenty << 6 << 8 << -1;
    QTest::newRow("the first seat stays") << twenty << 6 << 0 << -1;
    QTest::newRow("ahead") << twenty << 0 << 14 << 12;
    QTest::newRow("behind") << twenty << 12 << 7 << 6;
    QTest::newRow("behind the first page") << twenty << 4 << 1 << 0;
    QTest::newRow("no room beside the away") << "333333222" << 0 << 8 << -1;
}

void tst_SeatPaging::fiveSeatRollCall()
{
    QFETCH(QString, states);
    QFETCH(int, start);
    QFETCH(int, index);
    QFETCH(int, newStart);
    SeatRow row(states);

    QCOMPARE(fiveSeatRollCallStart(row.seats(), start, index, 6).value_or(-1), newStart);
}

void tst_SeatPaging::sixteenSeatRollCall_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("direction");

    QTest::newRow("on the page") << 0 << 15 << 0;
    QTest::newRow("next page") << 0 << 16 << 1;
    QTest::newRow("previous page") << 16 << 3 << -1;
    QTest::newRow("no such seat") << 16 << -1 << 0;
}

void tst_SeatPaging::sixteenSeatRollCall()
{
    QFETCH(int, start);
    QFETCH(int, index);

    QTEST(sixteenSeatRollCallDirection(start, index, 16), "direction");
}

QTEST_MAIN(tst_SeatPaging)
#include "tst_seatpaging.moc"
