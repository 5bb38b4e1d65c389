#include "testengine.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"
#include "view/videocanvas/videocanvas.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

/*
 * The core-video slot: one seat made for every video it shows and filling
 * the slot, the board's binding of its holder to that seat, the seat's
 * visibility flags, and the double click relayed from the seat. A real
 * player of the test engine draws into the seat.
 */
class tst_CoreVideoFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void emptySlot();
    void attachTwiceLeavesOneSeat();
    void boundHolderDrawsIntoTheSeat();
    void seatFollowsTheSlot();
    void videoAvail_data();
    void videoAvail();
    void doubleClickIsRelayed();
    void sourceTypeFollowsTheCameraStatus();

private:
    // What the board does for a new video in the slot.
    void show(QObject *stream);
    int seats() const;

    std::unique_ptr<QWidget> m_board;
    CoreVideoFrame *m_slot = nullptr;
    std::unique_ptr<VideoHolder> m_holder;
    TestPlayerAdapter m_player{StreamType(StreamType_Video | StreamType_Audio)};
};

void tst_CoreVideoFrame::init()
{
    m_board = std::make_unique<QWidget>();
    m_board->resize(800, 600);
    m_slot = new CoreVideoFrame(m_board.get());
    m_slot->setGeometry(40, 30, 640, 360);
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    m_holder = std::make_unique<VideoHolder>();
}

void tst_CoreVideoFrame::cleanup()
{
    m_holder.reset();
    m_board.reset();
}

void tst_CoreVideoFrame::show(QObject *stream)
{
    m_holder->reset();
    m_slot->attachVideo(m_holder.get());
    m_holder->setVideoSource(VideoSourcePlayer, stream);
    m_holder->setStreamType(StreamType(StreamType_Video | StreamType_Audio));
    m_holder->setVideoFrame(m_slot->getPreviewFrame());
    m_holder->render();
}

int tst_CoreVideoFrame::seats() const
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_slot->findChildren<PreviewFrame *>().size();
}

void tst_CoreVideoFrame::emptySlot()
{
    QVERIFY(!m_slot->getPreviewFrame());
    QVERIFY(!m_slot->getVideoCanvas());
    QVERIFY(!m_slot->getForegroundFrame());
    QCOMPARE(m_slot->getVideoSourceType(), 0);
    QVERIFY(!m_slot->needResize());
    // Nothing to do without a seat, and nothing breaks.
    m_slot->reset();
    m_slot->removeVideoDeviceStatusHint();
    m_slot->updateUserState(nullptr);
    m_slot->resize();
    m_slot->detachVideo();
    QCOMPARE(seats(), 0);
}

void tst_CoreVideoFrame::attachTwiceLeavesOneSeat()
{
    m_slot->attachVideo(m_holder.get());
    QPointer<PreviewFrame> first = m_slot->getPreviewFrame();
    m_slot->attachVideo(m_holder.get());
    QPointer<PreviewFrame> second = m_slot->getPreviewFrame();
    QVERIFY(first && second && first != second);
    // The first one is hidden at once and goes later.
    QVERIFY(first->isHidden());
    QCOMPARE(seats(), 1);
    QVERIFY(!first);

    m_slot->detachVideo();
    QVERIFY(!m_slot->getPreviewFrame());
    QCOMPARE(seats(), 0);
}

void tst_CoreVideoFrame::boundHolderDrawsIntoTheSeat()
{
    show(&m_player);
    QCOMPARE(m_player.videoFrame(), static_cast<QWidget *>(m_slot->getVideoCanvas()));
    // The next video takes a new seat; the player follows it.
    TestPlayerAdapter other(StreamType(StreamType_Video | StreamType_Audio));
    show(&other);
    QCOMPARE(other.videoFrame(), static_cast<QWidget *>(m_slot->getVideoCanvas()));
    QVERIFY(m_player.videoFrame() != static_cast<QWidget *>(m_slot->getVideoCanvas()));
    QCOMPARE(seats(), 1);
}

void tst_CoreVideoFrame::seatFollowsTheSlot()
{
    m_slot->attachVideo(m_holder.get());
    PreviewFrame *seat = m_slot->getPreviewFrame();
    QCOMPARE(seat->size(), m_slot->size());
    QVERIFY(!m_slot->needResize());

    m_slot->setFixedSize(480, 270);
    QCOMPARE(seat->size(), QSize(480, 270));
    QCOMPARE(seat->lastSize(), QSize(480, 270));

    // A seat sized by someone else needs the slot's resize() again.
    seat->setFixedSize(100, 100);
    QVERIFY(m_slot->needResize());
    m_slot->resize();
    QVERIFY(!m_slot->needResize());
    QCOMPARE(seat->size(), QSize(480, 270));
}

void tst_CoreVideoFrame::videoAvail_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("foreground");
    QTest::addColumn<bool>("beforeAttach");

    QTest::newRow("both, before") << true << true << true;
    QTest::newRow("no foreground, before") << true << false << true;
    QTest::newRow("no video, before") << false << true << true;
    QTest::newRow("no foreground, after") << true << false << false;
    QTest::newRow("no video, after") << false << true << false;
}

void tst_CoreVideoFrame::videoAvail()
{
    QFETCH(bool, video);
    QFETCH(bool, foreground);
    QFETCH(bool, beforeAttach);
    if (beforeAttach)
        m_slot->setVideoAvail(video, foreground);
    m_slot->attachVideo(m_holder.get());
    if (!beforeAttach)
        m_slot->setVideoAvail(video, foreground);
    PreviewFrame *seat = m_slot->getPreviewFrame();
    QCOMPARE(seat->getVideoCanvas()->isVisible(), video);
    QCOMPARE(seat->foregroundLayer()->isVisible(), video && foreground);
    // Never a window of its own on this platform.
    QVERIFY(!m_slot->findChild<FrameBase *>(QString(), Qt::FindDirectChildrenOnly));

    // The slot's visibility reaches the seat.
    m_slot->hide();
    QVERIFY(seat->isHidden());
    m_slot->show();
    QVERIFY(!seat->isHidden());
    QCOMPARE(seat->getVideoCanvas()->isVisible(), video);
}

void tst_CoreVideoFrame::doubleClickIsRelayed()
{
    QList<const PreviewFrame *> relayed;
    connect(m_slot,
            &CoreVideoFrame::signal_doubleClicked,
            this,
            [&relayed](const PreviewFrame *seat) { relayed << seat; });
    m_slot->attachVideo(m_holder.get());
    PreviewFrame *first = m_slot->getPreviewFrame();
    m_slot->attachVideo(m_holder.get());
    PreviewFrame *second = m_slot->getPreviewFrame();

    Q_EMIT first->signal_doubleClicked(first);
    QVERIFY(relayed.isEmpty());
    Q_EMIT second->signal_doubleClicked(second);
    QCOMPARE(relayed, QList<const PreviewFrame *>{second});
}

void tst_CoreVideoFrame::sourceTypeFollowsTheCameraStatus()
{
    show(&m_player);
    QCOMPARE(m_slot->getVideoSourceType(), 0);
    m_slot->getPreviewFrame()->updateVideoDeviceStatusHint(
            VideoSourcePlayer, StreamDeviceStatus_Normal, QStringLiteral("Ann"));
    QCOMPARE(m_slot->getVideoSourceType(), int(VideoSourcePlayer));
    m_slot->reset();
    QCOMPARE(m_slot->getVideoSourceType(), 0);
}

QTEST_MAIN(tst_CoreVideoFrame)
#include "tst_corevideoframe.moc"
