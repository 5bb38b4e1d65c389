#include "view/exploreframe/exploreframe.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/imframe.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcExploreFrame, "classdesk.exploreframe")

constexpr int kFullScreenWidth = 320;
} // namespace

ExploreFrame::ExploreFrame(QWidget *parent)
    : QFrame(parent)
{}

void ExploreFrame::setup()
{
    qCInfo(lcExploreFrame) << "ExploreFrame::setup";
    if (m_setupDone)
        return;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(getFixExploreFrameInitWidth());

    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *messageFrame = new QFrame;
    messageFrame->setObjectName(QStringLiteral("messageFrame"));
    messageFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    messageFrame->setStyleSheet(
            QStringLiteral("#messageFrame {background-color: rgba(59,63,82,255);}"));
    auto *messageLayout = new QVBoxLayout(messageFrame);
    messageLayout->setSpacing(0);
    messageLayout->setContentsMargins(0, 0, 0, 0);

    m_imFrame = createImFrame();
    messageLayout->addWidget(m_imFrame);
    layout->addWidget(messageFrame);
    setLayout(layout);

    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &ExploreFrame::classStatusUpdated);
    connect(hub, &NotificationCenter::signal_classEnd, this, &ExploreFrame::classEnd);
    connect(hub, &NotificationCenter::signal_classStarted, this, &ExploreFrame::classStarted);
    m_setupDone = true;
}

ImFrame *ExploreFrame::createImFrame()
{
    qCInfo(lcExploreFrame) << "ExploreFrame::createImFrame";
    auto *frame = new ImFrame(this);
    frame->setup();
    m_imController = frame->chatContent();
    if (ClientContext *context = ClientContext::clientContext)
        context->chatWebView = m_imController;
    return frame;
}

QFrame *ExploreFrame::createImTitleBar()
{
    UISettings *settings = UISettings::soleInstance();
    auto *titleBar = new QFrame;
    titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleBar->setFixedHeight(34);
    titleBar->setStyleSheet(settings->getBackground(QStringLiteral("imFrame")));
    auto *layout = new QHBoxLayout(titleBar);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(21);
    auto *title = new QLabel(settings->getString(QStringLiteral("imTitle")), titleBar);
    title->setObjectName(QStringLiteral("imTitleBar"));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->setFixedHeight(20);
    layout->addWidget(title);
    layout->addStretch(1);
    return titleBar;
}

void ExploreFrame::reset()
{
    qCInfo(lcExploreFrame) << "ExploreFrame::reset";
    if (m_imFrame)
        m_imFrame->reset();
}

void ExploreFrame::attachActorsPreviewFrame(ActorsPreviewFrame *frame)
{
    if (!frame || !layout())
        return;
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, frame);
    connect(frame,
            &ActorsPreviewFrame::signal_widthChanged,
            this,
            &ExploreFrame::actorsPreviewFrameWidthChanged,
            Qt::UniqueConnection);
}

void ExploreFrame::actorsPreviewFrameWidthChanged(int width)
{
    qCInfo(lcExploreFrame) << "ExploreFrame::actorsPreviewFrameWidthChanged:" << width;
    setFixedWidth(width);
    Q_EMIT signal_widthChanged();
}

void ExploreFrame::showFullScreen()
{
    qCInfo(lcExploreFrame) << "ExploreFrame::showFullScreen";
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->appMode == AppModeLargeClass) {
        const User *user = context->currentUser.data();
        if (!user || !user->isTeacher())
            return;
    }
    setFixedWidth(UISettings::soleInstance()->getDimension(QStringLiteral("fsExploreFrameWidth"),
                                                           kFullScreenWidth));
}

void ExploreFrame::showNormal()
{
    qCInfo(lcExploreFrame) << "ExploreFrame::showNormal";
    setFixedWidth(getFixExploreFrameInitWidth());
}

void ExploreFrame::classStarted(const ClassEntry *)
{
    qCInfo(lcExploreFrame) << "ExploreFrame::classStarted";
}

void ExploreFrame::classEnd(const ClassEntry *)
{
    qCInfo(lcExploreFrame) << "ExploreFrame::classEnd";
}

void ExploreFrame::classBoardReady()
{
    qCInfo(lcExploreFrame) << "ExploreFrame::classBoardReady";
    classBoardReadyInner();
}
