#include "view/previewframe/lianmaipreviewcontrolbar.h"

#include "model/statelocalsaver.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "view/common/uisettings.h"
#include "view/previewframe/videoholder.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcLianMaiControlBar, "classdesk.view.lianmaipreviewcontrolbar")

namespace {

constexpr int kLianMaiPreviewControlBarHeight = 34;
constexpr int kLianMaiPreviewControlBarIconSize = 16;

// How long the current co-host talk has lasted, in whole seconds; 0 when no
// start is known or the stored start is no number.
qint64 talkSeconds()
{
    const StateLocalSaver *saver = StateLocalSaver::instance();
    const QString start
            = saver ? saver->getDataInMemory(QStringLiteral("lianmaistart")) : QString();
    bool valid = false;
    const qint64 startMs = start.toLongLong(&valid);
    if (!valid)
        return 0;
    // A start ahead of this machine's clock counts as a talk just begun.
    return qMax<qint64>(0, (QDateTime::currentMSecsSinceEpoch() - startMs) / 1000);
}

} // namespace

LianMaiPreviewControlBar::LianMaiPreviewControlBar(QWidget *parent, PreviewVideoHolder *holder)
    : FloatPreviewControlBar(parent, holder)
{}

void LianMaiPreviewControlBar::setup()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(
            QStringLiteral("QFrame{background-color: rgba(248,92,92,90%);"
                           "border-top-left-radius:8px; border-top-right-radius:8px;"
                           "border-bottom-left-radius:0px; border-bottom-right-radius:0px;}"));
    setFixedHeight(kLianMaiPreviewControlBarHeight);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setStyleSheet(
            QStringLiteral("QLabel {image: url(':/icon/images/%1'); width: %2px; "
                           "height: %3px;background-color:transparent;}")
                    .arg(QStringLiteral("icon_stop_stream_talk"),
                         QString::number(kLianMaiPreviewControlBarIconSize),
                         QString::number(kLianMaiPreviewControlBarIconSize)));
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_iconLabel->setFixedSize(kLianMaiPreviewControlBarIconSize, kLianMaiPreviewControlBarIconSize);

    m_textLabel = new QLabel(this);
    m_textLabel->setStyleSheet(QStringLiteral("background-color:transparent;color:#ffffff;border: "
                                              "none;font: 14px\"Microsoft YaHei UI\";"));
    m_textLabel->setText(UISettings::soleInstance()->getString(QStringLiteral("endStreamTalk")));
    m_textLabel->adjustSize();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(0);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel);
    layout->addStretch(0);

    connect(this,
            &LianMaiPreviewControlBar::released,
            this,
            &LianMaiPreviewControlBar::onStopStreamTalk);
}

void LianMaiPreviewControlBar::attach(PreviewVideoHolder *holder)
{
    if (!mayAttach(holder))
        return;
    if (m_preview && m_preview != holder)
        detach(m_preview);
    bindHolder(holder);
}

void LianMaiPreviewControlBar::previewRendered()
{
    show();
}

void LianMaiPreviewControlBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed();
}

void LianMaiPreviewControlBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT released();
}

void LianMaiPreviewControlBar::onStopStreamTalk()
{
    qCInfo(lcLianMaiControlBar) << "LianMaiPreviewControlBar::onStopStreamTalk";
    const User *user = m_preview ? m_preview->getUser() : nullptr;
    if (!user)
        return;
    const QString userId = user->id;
    ReportUserOptWithParas(QStringLiteral("media"),
                           QStringLiteral("1012"),
                           QStringLiteral("end_lianmaiStu"),
                           {{QStringLiteral("guestid"), userId},
                            {QStringLiteral("reason"), QStringLiteral("1")},
                            {QStringLiteral("sktime"), QString::number(talkSeconds())}},
                           QStringLiteral("click_end_lianmaiStu:") + userId,
                           0);
    Q_EMIT NotificationCenter::instance()->signal_controlUserStream(userId, StreamType_None);
}
