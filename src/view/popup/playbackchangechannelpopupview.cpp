#include "view/popup/playbackchangechannelpopupview.h"

#include "clientcontext.h"
#include "notificationcenter.h"
#include "report/modules/reportavkeyevent.h"
#include "view/common/uisettings.h"
#include "view/popup/anchoredpopup.h"

#include <QFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPlaybackChannelPopupWidth = 90;
constexpr int kLinePitch = 38;
constexpr int kPlaybackChannelGapBelowAnchor = 1;

} // namespace

playbackChangeChannelPopupView::playbackChangeChannelPopupView(QWidget *parent,
                                                               int lineCount,
                                                               int currentIndex)
    : QDialog(parent)
    , m_lineCount(lineCount)
    , m_selectedIndex(currentIndex)
    , m_previousIndex(currentIndex)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

QString playbackChangeChannelPopupView::channelText() const
{
    return UISettings::soleInstance()->getString(QStringLiteral("studentChannelName"));
}

void playbackChangeChannelPopupView::setup()
{
    AnchoredPopup::makeWindow(this, {}, true);
    setFixedSize(kPlaybackChannelPopupWidth, kLinePitch * m_lineCount + 16);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("playbackChangeChannelPopupFrame"));
    frame->setGeometry(rect());
    frame->setStyleSheet(UISettings::soleInstance()->getBackground(frame->objectName()));
    frame->setVisible(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 16, 10, 0);
    layout->setSpacing(0);

    const QString channel = channelText();
    for (int i = 1; i <= m_lineCount; ++i) {
        auto *button = new QToolButton(frame);
        button->setObjectName(channel + QString::number(i));
        button->setText(button->objectName());
        button->setFixedSize(70, 30);
        layout->addWidget(button, 4);
        layout->addSpacing(8);
        connect(button,
                &QToolButton::clicked,
                this,
                &playbackChangeChannelPopupView::channelChanged);
    }
    changeSelectedButtonAppearence(m_selectedIndex);
}

void playbackChangeChannelPopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    AnchoredPopup::placeCentredBelow(this, anchor, kPlaybackChannelGapBelowAnchor);
    QDialog::show();
}

void playbackChangeChannelPopupView::changeSelectedButtonAppearence(int index)
{
    const QString channel = channelText();
    for (int i = 0; i < m_lineCount; ++i) {
        auto *button = findChild<QToolButton *>(channel + QString::number(i + 1));
        if (!button)
            continue;
        button->setStyleSheet(i == index
                                      ? QStringLiteral("background-color:#5fa2ee;border-radius:6px;"
                                                       "color:white;font-size:12px;")
                                      : QStringLiteral("background-color:white;border-radius:6px;"
                                                       "color:#8e9caa;font-size:12px;"));
    }
}

QStringList playbackChangeChannelPopupView::vodUrls()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return {};
    return context->getParameter(QStringLiteral("vodUrls"))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

int playbackChangeChannelPopupView::_calcUrlIndex(const QString &url)
{
    const QStringList lines = vodUrls();
    for (int i = 0; i < lines.size(); ++i) {
        if (url.contains(lines.at(i), Qt::CaseInsensitive))
            return i;
    }
    return 0;
}

void playbackChangeChannelPopupView::channelChanged()
{
    const QObject *button = sender();
    if (!button)
        return;
    const int line = button->objectName().remove(channelText()).toInt();
    if (line == m_selectedIndex + 1)
        return;
    const QStringList urls = vodUrls();
    // Every button carries a line of the list the caller counted; a list
    // that changed since gives no URL rather than a wrong one.
    if (line < 1 || line > urls.size())
        return;
    m_selectedIndex = line - 1;
    const QString newUrl = urls.at(m_selectedIndex);
    const QString oldUrl = urls.value(m_previousIndex);

    NotificationCenter *hub = NotificationCenter::instance();
    QTimer::singleShot(1, hub, [hub, newUrl] { emit hub->signal_vodUrlChanged(newUrl); });
    ReportAVKeyEvent::reportChangeReplayLine(QString::number(m_previousIndex + 1),
                                             QString::number(m_selectedIndex + 1),
                                             oldUrl,
                                             newUrl);
    m_previousIndex = m_selectedIndex;
    close();
}

bool playbackChangeChannelPopupView::event(QEvent *event)
{
    if (AnchoredPopup::closeOnDeactivation(this, event))
        return true;
    return QDialog::event(event);
}
