// The action bar's network quality display, playback line switch and
// screenshot.

#include "luclassboardactionframe.h"

#include "adapter/largeclasslinemanager.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "headviewcontext.h"
#include "model/classentry.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/standardpath/standardpath.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/popup/networkpopupview.h"
#include "view/popup/networkqualitypopupview.h"
#include "view/popup/playbackchangechannelpopupview.h"

#include <QEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent>

Q_DECLARE_LOGGING_CATEGORY(lcActionFrame)

namespace {

using headview::kLessonTypeExperience;

struct QualityLook
{
    QString icon;
    QString colour;
    QString textKey;
};

QualityLook qualityLook(StreamQuality quality)
{
    switch (quality) {
    case StreamQuality_Medium:
        return {QStringLiteral("headerbar/wifi_poor"),
                QStringLiteral("#F6A633"),
                QStringLiteral("wifi_poor")};
    case StreamQuality_Poor:
        return {QStringLiteral("headerbar/wifi_bad"),
                QStringLiteral("#F75E5E"),
                QStringLiteral("wifi_bad")};
    case StreamQuality_Bad:
        return {QStringLiteral("headerbar/wifi_offline"),
                QStringLiteral("#F85C5C"),
                QStringLiteral("wifi_offline")};
    default:
        // Excellent and unknown grades look good.
        return {QStringLiteral("headerbar/wifi_good"),
                QStringLiteral("#3DC093"),
                QStringLiteral("wifi_good")};
    }
}

int displayedDelay(int delayMs)
{
    return qBound(1, delayMs, 999);
}

// Runs on a pool thread: touches nothing of the frame.
bool writeScreenshot(const QImage &image, const QString &path)
{
    if (image.isNull()) {
        qCWarning(lcActionFrame).noquote() << "screenshot: the screen gave no picture";
        return false;
    }
    // Never replaces a file already there, nor follows a link planted in
    // its place.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCWarning(lcActionFrame).noquote()
                << "screenshot: cannot create" << path << file.errorString();
        return false;
    }
    if (!image.save(&file, "png")) {
        qCWarning(lcActionFrame).noquote()
                << "screenshot: cannot write" << path << file.errorString();
        file.remove();
        return false;
    }
    return true;
}

} // namespace

// Quality display.

void LuClassBoardActionFrame::onStreamQualityChanged(StreamQuality quality,
                                                     int delayMs,
                                                     int lossRate)
{
    const QualityLook look = qualityLook(quality);
    if (m_networkButton && !m_networkButton->isHidden())
        updateButtonStyle(m_networkButton, look.icon, look.icon);
    const int delay = displayedDelay(delayMs);
    if (m_qualityLabel) {
        m_qualityLabel->setStyleSheet(QStringLiteral("color:%1").arg(look.colour));
        m_qualityLabel->setText(QStringLiteral("%1ms").arg(delay));
    }
    if (m_qualityPopup) {
        m_qualityPopup->setQuality(
                UISettings::soleInstance()->getString(look.textKey), look.colour, delay, lossRate);
    }
}

void LuClassBoardActionFrame::refreshQualityFromEngine()
{
    const StreamContext::PublishQualitySample last = StreamContext::lastPublishQuality();
    onStreamQualityChanged(last.quality, last.rttMs, last.lossRate);
}

void LuClassBoardActionFrame::onStreamQosChanged(const QString &streamId, const QString &qosJson)
{
    const ClientContext *context = ClientContext::clientContext;
    const QString played = context && context->classController
                                   ? context->classController->getLargeClassPlayUrl()
                                   : QString();
    // Until a teacher stream plays, every stream counts as the one played.
    if (!streamId.contains(played))
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(qosJson.toUtf8(), &error);
    if (!document.isObject()) {
        qCWarning(lcActionFrame).noquote()
                << "LuClassBoardActionFrame::onStreamQosChanged: not a JSON object:"
                << error.errorString();
        return;
    }
    const QString downQuality
            = document.object().value(QLatin1String("downQuality")).toVariant().toString();
    if (!downQuality.isEmpty())
        onStreamQualityChanged(StreamQuality(downQuality.toInt()), 0, 0);
}

bool LuClassBoardActionFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_networkButton) {
        if (event->type() == QEvent::HoverEnter)
            showNetworkQualityPopView(true);
        else if (event->type() == QEvent::HoverLeave && m_qualityPopup)
            m_qualityPopup->close();
    }
    return ClassBoardActionFrame::eventFilter(watched, event);
}

void LuClassBoardActionFrame::showNetworkQualityPopView(bool show)
{
    if (!show) {
        if (m_qualityPopup)
            m_qualityPopup->close();
        return;
    }
    auto *popup = new NetworkQualityPopupView(roomaccess::mainWindow());
    m_qualityPopup = popup;
    popup->setup();
    refreshQualityFromEngine();
    popup->show(m_qualityLabel);
}

void LuClassBoardActionFrame::onLargeClassPlayStatus(int status, int lineIndex)
{
    const bool lineChanged = status == LargeClassLineManager::PlayStatus_AutoChanged
                             || status == LargeClassLineManager::PlayStatus_ManuallyChanged
                             || status == LargeClassLineManager::PlayStatus_FirstFrame;
    if (lineChanged && m_networkPopup)
        m_networkPopup->updateCurrentIndex(lineIndex);
}

// Playback lines.

bool LuClassBoardActionFrame::playbackLinesToOffer(const ClassEntry *entry)
{
    return entry && entry->status == kClassFinished
           && playbackChangeChannelPopupView::vodUrls().size() > 1;
}

void LuClassBoardActionFrame::showPlaybackChangeChannelButton(bool show)
{
    if (!m_playbackButton)
        return;
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!show || !entry || entry->lessonType == kLessonTypeExperience)
        m_playbackButton->hide();
    else
        m_playbackButton->setVisible(playbackLinesToOffer(entry));
    update();
}

void LuClassBoardActionFrame::playbackChangeChannel()
{
    const ClientContext *context = ClientContext::clientContext;
    const QString lastUrl
            = context ? context->getLocalData(QStringLiteral("lastPlaybackChannelUrl")) : QString();
    auto *popup = new playbackChangeChannelPopupView(
            this,
            playbackChangeChannelPopupView::vodUrls().size(),
            playbackChangeChannelPopupView::_calcUrlIndex(lastUrl));
    popup->setup();
    popup->show(findChild<QWidget *>(QStringLiteral("playbackChangeChannelButton")));
}

// Screenshot.

QString LuClassBoardActionFrame::nextScreenshotFileName()
{
    // Two clicks within one millisecond still get names of their own.
    QDateTime stamp = QDateTime::currentDateTime();
    if (m_lastScreenshotTime.isValid() && stamp <= m_lastScreenshotTime)
        stamp = m_lastScreenshotTime.addMSecs(1);
    m_lastScreenshotTime = stamp;
    // The table's word names the file; it must not name a folder.
    QString word = UISettings::soleInstance()->getString(QStringLiteral("takeScreenSnapshot"));
    word.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return word + QLatin1Char('_') + stamp.toString(QStringLiteral("yyyyMMddhhmmsszzz"))
           + QLatin1String(".png");
}

void LuClassBoardActionFrame::slot_screenshot()
{
    const QString path = StandardPath::getDesktop() + QLatin1Char('/') + nextScreenshotFileName();
    // The windowing system hands out the screen on the GUI thread only; the
    // encoding and writing go to the pool.
    QImage image;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    auto *watcher = new QFutureWatcher<bool>();
    connect(watcher,
            &QFutureWatcher<bool>::finished,
            this,
            &LuClassBoardActionFrame::slot_screenshotFinished);
    watcher->setFuture(
            QtConcurrent::run(QThreadPool::globalInstance(), writeScreenshot, image, path));

    ReportUserOptWithParas(ReportModule::common,
                           ReportUserOptCode::actionFrameScreenshot,
                           QStringLiteral("Screenshot_Click"),
                           {},
                           QStringLiteral("Screenshot_Click"),
                           0);
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Screenshot_Click"));
}

void LuClassBoardActionFrame::slot_screenshotFinished()
{
    auto *watcher = dynamic_cast<QFutureWatcher<bool> *>(sender());
    if (!watcher)
        return;
    watcher->deleteLater();
    if (!watcher->result())
        return;
    // A tip is modal and the program shows one dialog at a time: a file
    // written while a tip is up gets its own tip after it.
    ++m_pendingScreenshotTips;
    if (m_showingScreenshotTip)
        return;
    m_showingScreenshotTip = true;
    QPointer<LuClassBoardActionFrame> alive(this);
    while (alive && m_pendingScreenshotTips > 0) {
        --m_pendingScreenshotTips;
        popTipDialogWithKey(QStringLiteral("scrrentshotsuccess"), true, roomaccess::mainWindow());
    }
    if (alive)
        m_showingScreenshotTip = false;
}
