#include "uisupport.h"

#include "view/common/flickermanager.h"
#include "view/previewframe/previewcontrolbardropdownmenu.h"
#include "view/sharescreenview/seatrenderframe.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QSize kTile(200, 120);

std::unique_ptr<SeatRenderFrame> tile(bool controlBar = true, bool rewardButtons = true)
{
    auto frame = std::make_unique<SeatRenderFrame>(nullptr);
    frame->hasControlBar = controlBar;
    frame->hasRewardButtons = rewardButtons;
    frame->setFixedSize(kTile);
    frame->setup();
    return frame;
}

template<typename T = QLabel>
T *part(SeatRenderFrame *frame, const char *name)
{
    return frame->findChild<T *>(QLatin1String(name));
}

QFrame *statusWindow(SeatRenderFrame *frame)
{
    return part<QFrame>(frame, "seatStatusWindow");
}

bool shown(SeatRenderFrame *frame, const char *name)
{
    return part<QWidget>(frame, name)->isVisibleTo(statusWindow(frame));
}

void sendEvent(QObject *target, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(target, &event);
}

} // namespace

/*
 * The seat tile of the share strip: what its status window shows for each
 * state, the hands-up mask, the windows it reports for the capture to leave
 * out, and its hover control bar with the reward menu.
 */
class tst_SeatRenderFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void rewardCount_data();
    void rewardCount();
    void volumeIcon_data();
    void volumeIcon();
    void coverFollowsCameraAndNetwork();
    void handsUpMask();
    void windowIds_data();
    void windowIds();
    void statusWindowFollowsTheTile();
    void controlBarButtons();
    void rewardMenuKeepsTheControlBar();
};

void tst_SeatRenderFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_SeatRenderFrame::rewardCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");

    QTest::newRow("999") << 999 << true << "999";
    QTest::newRow("1000") << 1000 << true << "999+";
    QTest::newRow("123456") << 123456 << true << "999+";
    QTest::newRow("none") << 0 << false << QString();
    QTest::newRow("negative") << -3 << true << "-3";
}

void tst_SeatRenderFrame::rewardCount()
{
    QFETCH(int, count);
    QFETCH(bool, visible);
    QFETCH(QString, text);
    auto frame = tile();
    frame->setRewardText(7);
    frame->setRewardText(count);
    QCOMPARE(shown(frame.get(), "seatRewardIcon"), visible);
    QCOMPARE(shown(frame.get(), "seatRewardCount"), visible);
    if (visible)
        QCOMPARE(part(frame.get(), "seatRewardCount")->text(), text);
}

void tst_SeatRenderFrame::volumeIcon_data()
{
    QTest::addColumn<bool>("micOn");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("image");

    QTest::newRow("closed level, microphone on") << true << 32767 << "bar_mic_close";
    QTest::newRow("microphone off") << false << 5 << "bar_mic_close";
    QTest::newRow("0") << true << 0 << "preview_volume_level0";
    QTest::newRow("1") << true << 1 << "preview_volume_level1";
    QTest::newRow("3") << true << 3 << "preview_volume_level3";
    QTest::newRow("4") << true << 4 << "preview_volume_level3";
    QTest::newRow("6") << true << 6 << "preview_volume_level4";
    QTest::newRow("8") << true << 8 << "preview_volume_level5";
    QTest::newRow("9") << true << 9 << "preview_volume_level0";
    QTest::newRow("-1") << true << -1 << "preview_volume_level0";
}

void tst_SeatRenderFrame::volumeIcon()
{
    QFETCH(bool, micOn);
    QFETCH(int, level);
    QFETCH(QString, image);
    auto frame = tile();
    QVERIFY(!shown(frame.get(), "seatVolumeIcon"));
    frame->setMicStatus(micOn);
    QCOMPARE(part<QToolButton>(frame.get(), "seatMicButton")->isChecked(), !micOn);
    // The microphone state alone leaves the icon as it is.
    QVERIFY(!shown(frame.get(), "seatVolumeIcon"));
    frame->setMicStatus(StreamVolumeLevel(level));
    QVERIFY(shown(frame.get(), "seatVolumeIcon"));
    QVERIFY2(part(frame.get(), "seatVolumeIcon")
                     ->styleSheet()
                     .contains(QStringLiteral(":/icon/images/preview/%1.png").arg(image)),
             qPrintable(part(frame.get(), "seatVolumeIcon")->styleSheet()));
}

void tst_SeatRenderFrame::coverFollowsCameraAndNetwork()
{
    auto frame = tile();
    QLabel *tip = part(frame.get(), "seatTipLabel");
    // Before any state: a dark empty cover, offline and camera-closed icons.
    QVERIFY(tip->isVisibleTo(statusWindow(frame.get())));
    QVERIFY(tip->text().isEmpty());
    QVERIFY(shown(frame.get(), "seatOfflineIcon"));
    QVERIFY(shown(frame.get(), "seatCameraClosedIcon"));

    const QString name = QStringLiteral("A student with a name far too long for any seat tile");
    frame->setNameText(name);
    frame->setNetStatus(true);
    frame->setCameraStatus(false);
    QCOMPARE(tip->text(), tip->fontMetrics().elidedText(name, Qt::ElideRight, kTile.width()));
    QVERIFY(tip->text().endsWith(QChar(0x2026)));
    // The cover has room for more of the name than the small label.
    QVERIFY(tip->text().size() > part(frame.get(), "seatNameLabel")->text().size());
    QVERIFY(tip->isVisibleTo(statusWindow(frame.get())));
    QVERIFY(!shown(frame.get(), "seatNameLabel"));
    QVERIFY(!shown(frame.get(), "seatOfflineIcon"));

    frame->setCameraStatus(true);
    frame->setNetStatus(false);
    QVERIFY(tip->isVisibleTo(statusWindow(frame.get())));
    QVERIFY(tip->text().isEmpty());
    QVERIFY(shown(frame.get(), "seatOfflineIcon"));
    QVERIFY(shown(frame.get(), "seatNameLabel"));
    QVERIFY(!shown(frame.get(), "seatCameraClosedIcon"));

    frame->setNetStatus(true);
    QVERIFY(!tip->isVisibleTo(statusWindow(frame.get())));
    QVERIFY(!shown(frame.get(), "seatOfflineIcon"));
}

void tst_SeatRenderFrame::handsUpMask()
{
    auto frame = tile();
    QVERIFY(!part<QFrame>(frame.get(), "seatHandsUpMask"));
    frame->setHandsUp(false);
    QFrame *mask = part<QFrame>(frame.get(), "seatHandsUpMask");
    QLabel *icon = part(frame.get(), "seatHandsUpIcon");
    QVERIFY(mask && icon);
    QVERIFY(!mask->isVisibleTo(statusWindow(frame.get())));
    QVERIFY(!icon->isVisibleTo(mask));
    QCOMPARE(mask->geometry(), QRect(QPoint(), kTile));
    // W/2 - H/4, H/4, H/2 x H/2: a square in the middle.
    QCOMPARE(icon->geometry(), QRect(70, 30, 60, 60));

    FlickerWork *flicker = FlickerManager::getFlickerManager(QStringLiteral("flickHandsUp"));
    frame->setHandsUp(true);
    QVERIFY(mask->isVisibleTo(statusWindow(frame.get())));
    QVERIFY(icon->isVisibleTo(mask));
    QVERIFY(flicker->isFlickering());
    // The control bar stays usable over the mask.
    const QObjectList &children = statusWindow(frame.get())->children();
    QVERIFY(children.indexOf(part<QFrame>(frame.get(), "seatControlBar")) > children.indexOf(mask));
    frame->setHandsUp(false);
    QVERIFY(!mask->isVisibleTo(statusWindow(frame.get())));
    QVERIFY(!flicker->isFlickering());
    QCOMPARE(part<QFrame>(frame.get(), "seatHandsUpMask"), mask);
}

void tst_SeatRenderFrame::windowIds_data()
{
    QTest::addColumn<bool>("controlBar");
    QTest::addColumn<bool>("rewardButtons");
    QTest::addColumn<int>("ids");

    QTest::newRow("teacher") << true << true << 2;
    QTest::newRow("teacher without rewards") << true << false << 1;
    QTest::newRow("student") << false << false << 1;
}

void tst_SeatRenderFrame::windowIds()
{
    QFETCH(bool, controlBar);
    QFETCH(bool, rewardButtons);
    QFETCH(int, ids);
    auto frame = tile(controlBar, rewardButtons);
    QVector<unsigned long long> windows{7};
    frame->getWId(windows);
    QCOMPARE(windows.size(), 1 + ids);
    QCOMPARE(windows.at(1), statusWindow(frame.get())->winId());
    auto *menu = frame->findChild<PreviewControlBarDropdownMenu *>();
    QCOMPARE(menu != nullptr, ids == 2);
    if (menu)
        QCOMPARE(windows.at(2), menu->winId());
    QCOMPARE(part<QFrame>(frame.get(), "seatControlBar") != nullptr, controlBar);
    QCOMPARE(part<QToolButton>(frame.get(), "seatRewardButton") != nullptr, rewardButtons);
    QCOMPARE(part<QToolButton>(frame.get(), "seatMoreButton") != nullptr, rewardButtons);
    // A student's tile takes the state all the same.
    frame->setCameraStatus(false);
    frame->setMicStatus(false);
    frame->setHandsUp(true);
    frame->setHandsUp(false);
}

void tst_SeatRenderFrame::statusWindowFollowsTheTile()
{
    QWidget strip;
    strip.setGeometry(50, 60, 400, 300);
    auto *frame = new SeatRenderFrame(&strip);
    frame->setup();
    frame->setGeometry(10, 20, 160, 100);
    strip.show();
    QFrame *status = statusWindow(frame);
    QVERIFY(status->isWindow());
    QVERIFY(status->isVisible());
    QCOMPARE(status->size(), QSize(160, 100));
    QCOMPARE(part(frame, "seatTipLabel")->size(), QSize(160, 100));
    QCOMPARE(part<QFrame>(frame, "seatControlBar")->geometry(), QRect(0, 75, 160, 27));

    frame->moveWindow();
    QCOMPARE(status->pos(), frame->mapToGlobal(QPoint(0, 0)));
    frame->hide();
    QVERIFY(!status->isVisible());
    frame->show();
    QVERIFY(status->isVisible());
}

void tst_SeatRenderFrame::controlBarButtons()
{
    auto frame = tile();
    QSignalSpy camera(frame.get(), &SeatRenderFrame::signal_onCameraBtnClicked);
    QSignalSpy mic(frame.get(), &SeatRenderFrame::signal_onMicBtnClicked);
    QSignalSpy reward(frame.get(), &SeatRenderFrame::signal_reward);
    frame->setCameraStatus(true);
    auto *cameraButton = part<QToolButton>(frame.get(), "seatCameraButton");
    QVERIFY(!cameraButton->isChecked());
    QCOMPARE(cameraButton->toolTip(), QStringLiteral("Camera"));
    cameraButton->click();
    part<QToolButton>(frame.get(), "seatMicButton")->click();
    part<QToolButton>(frame.get(), "seatRewardButton")->click();
    QCOMPARE(camera.count(), 1);
    QCOMPARE(mic.count(), 1);
    QCOMPARE(reward.count(), 1);
    QCOMPARE(reward.at(0).at(0).toUInt(), 1u);
    // The strip answers with the new state; until then the click shows.
    QVERIFY(cameraButton->isChecked());
    frame->setCameraStatus(true);
    QVERIFY(!cameraButton->isChecked());
}

void tst_SeatRenderFrame::rewardMenuKeepsTheControlBar()
{
    auto frame = tile();
    frame->move(100, 100);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    auto *controlBar = part<QFrame>(frame.get(), "seatControlBar");
    auto *menu = frame->findChild<PreviewControlBarDropdownMenu *>();
    QSignalSpy reward(frame.get(), &SeatRenderFrame::signal_reward);

    // The pointer comes over the video: the clear part of the status window.
    sendEvent(statusWindow(frame.get()), QEvent::Enter);
    QVERIFY(controlBar->isVisible());
    part<QToolButton>(frame.get(), "seatMoreButton")->click();
    QVERIFY(menu->isVisible());

    // The pointer goes over to the menu, outside the tile.
    QCursor::setPos(frame->mapToGlobal(QPoint(kTile.width() + 50, kTile.height() + 50)));
    sendEvent(controlBar, QEvent::Leave);
    QVERIFY(controlBar->isVisible());
    QVERIFY(menu->isVisible());

    // A pick leaves the tile as its own reward, and closes the menu.
    const QList<QPushButton *> amounts = menu->findChildren<QPushButton *>();
    QVERIFY(amounts.size() >= 2);
    amounts.at(1)->click();
    QCOMPARE(reward.count(), 1);
    QCOMPARE(reward.at(0).at(0).toUInt(), 10u);
    QVERIFY(!menu->isVisible());

    // Open again: a press on the bar closes it.
    part<QToolButton>(frame.get(), "seatMoreButton")->click();
    QVERIFY(menu->isVisible());
    QTest::mousePress(controlBar, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!menu->isVisible());

    // Leaving with the menu closed takes the bar away; the overlay stays.
    sendEvent(frame.get(), QEvent::Leave);
    QVERIFY(!controlBar->isVisible());
    QVERIFY(statusWindow(frame.get())->isVisible());
}

QTEST_MAIN(tst_SeatRenderFrame)
#include "tst_seatrenderframe.moc"
