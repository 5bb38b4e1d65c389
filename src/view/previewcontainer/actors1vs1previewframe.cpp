#include "view/previewcontainer/actors1vs1previewframe.h"

#include "model/user.h"
#include "view/common/uisettings.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewseatstatusframe.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcSeatContainer)

namespace {

constexpr int kDefaultColumnWidth = 320;
constexpr int kControlBarWidth = 210;
constexpr int kControlBarHeight = 34;

} // namespace

Actors1vs1PreviewFrame::Actors1vs1PreviewFrame(QWidget *parent)
    : ActorsPreviewFrame(parent)
{
    previewControlBar = createPreviewControlBar();
    previewControlBar->resize(kControlBarWidth, kControlBarHeight);
}

void Actors1vs1PreviewFrame::setup()
{
    if (previewLayout)
        return;
    const int columnWidth = UISettings::soleInstance()->getDimension(
            QStringLiteral("fsExploreFrameWidth"), kDefaultColumnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    previewLayout = layout;

    auto *column = new QWidget(this);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->setFixedWidth(columnWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(0);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    // The holders take their seats on first use, in addActorPreview.
    const auto fixedSeat = [this, columnLayout](PreviewVideoHolder *&holder, PreviewFrame *&seat) {
        holder = new PreviewVideoHolder(
                nullptr, VideoSourceNone, nullptr, nullptr, StreamType_None, true);
        previews.append(holder);
        seat = createActorPreviewFrame();
        columnLayout->addWidget(seat);
        seat->setBFirstShow(true);
    };
    fixedSeat(teacherPreview, teacherPreviewFrame);
    fixedSeat(studentPreview, studentPreviewFrame);

    layout->addWidget(column);
    setLayout(layout);
}

PreviewVideoHolder *Actors1vs1PreviewFrame::addActorPreview(const User *user,
                                                            QObject *stream,
                                                            VideoSourceType source,
                                                            StreamType type)
{
    if (!user || !stream || source == VideoSourceNotSeated || !teacherPreview)
        return nullptr;
    const bool teacher = user->isTeacher();
    PreviewVideoHolder *holder = teacher ? teacherPreview : studentPreview;
    PreviewFrame *seat = teacher ? teacherPreviewFrame : studentPreviewFrame;
    holder->setUser(const_cast<User *>(user));
    if (!holder->getVideoFrame())
        holder->setVideoFrame(seat);
    connectHover(seat);
    holder->setVideoSource(source, stream);
    holder->setStreamType(type);
    seat->hideSeat();
    seat->showPreviewFrameBar(true);
    Q_EMIT signal_previewNumChanged(previews.size());
    Q_EMIT signal_previewAdded(holder);
    return holder;
}

void Actors1vs1PreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *holder,
                                                        bool destroy)
{
    Q_UNUSED(destroy) // both seats stay for the whole class
    if (!holder)
        return;
    auto *own = const_cast<PreviewVideoHolder *>(holder);
    dropStream(own);
    if (PreviewFrame *seat = holder->getVideoFrame()) {
        seat->reset();
        seat->showSeat();
        seat->showPreviewFrameBar(false);
        if (holder == teacherPreview)
            seat->hideShareScreen();
        seat->updateUserSeatStatus(PreviewSeatStatusFrame::UserStatus_Left);
        disconnectHover(seat);
    }
    Q_EMIT signal_previewNumChanged(previews.size());
}

void Actors1vs1PreviewFrame::removeActorPreview(const QString &userId, StreamType type)
{
    Q_UNUSED(type) // a seat per role, whatever the stream
    const QList<PreviewVideoHolder *> holders = previews;
    for (PreviewVideoHolder *holder : holders) {
        if (holder->getUser() && holder->getUser()->id == userId) {
            removeActorPreviewInternal(holder, false);
            break;
        }
    }
    Q_EMIT signal_previewNumChanged(previews.size());
    Q_EMIT signal_previewRemoved(userId, QString());
}

void Actors1vs1PreviewFrame::showFullScreen()
{
    qCDebug(lcSeatContainer) << "Actors1vs1PreviewFrame::showFullScreen";
}

void Actors1vs1PreviewFrame::showNormal()
{
    qCDebug(lcSeatContainer) << "Actors1vs1PreviewFrame::showNormal";
}

FloatPreviewFrame *Actors1vs1PreviewFrame::changePreviewToFloat(const QString &userId,
                                                                StreamType type)
{
    Q_UNUSED(userId)
    Q_UNUSED(type)
    return nullptr;
}

void Actors1vs1PreviewFrame::changePreviewToCoreVideo(const PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    if (previewControlBar && previewControlBar->getPreview() == holder)
        previewControlBar->detach(const_cast<PreviewVideoHolder *>(holder));
    const User *user = holder->getUser();
    if (user && user->isTeacher() && teacherPreviewFrame)
        teacherPreviewFrame->updateUserSeatStatus(PreviewSeatStatusFrame::UserStatus_OnPodium);
}

void Actors1vs1PreviewFrame::showAllSeatFrames(bool show)
{
    for (PreviewFrame *seat : {teacherPreviewFrame, studentPreviewFrame}) {
        if (seat)
            seat->setVisible(show);
    }
}

void Actors1vs1PreviewFrame::recoverTeacherSeatShowDefaultImage()
{
    if (teacherPreviewFrame)
        teacherPreviewFrame->hideSeat();
}

void Actors1vs1PreviewFrame::doubleClickedPreview(const PreviewFrame *frame)
{
    if (frame && frame == studentPreviewFrame)
        return;
    ActorsPreviewFrame::doubleClickedPreview(frame);
}

void Actors1vs1PreviewFrame::reset()
{
    recoverTeacherSeatShowDefaultImage();
    for (PreviewVideoHolder *holder : {teacherPreview, studentPreview}) {
        if (holder)
            Q_EMIT holder->signal_reseted();
    }
    removeActorPreviewInternal(teacherPreview, false);
    removeActorPreviewInternal(studentPreview, false);
    Q_EMIT signal_previewNumChanged(previews.size());
    detachPreviewControlBar();
}
