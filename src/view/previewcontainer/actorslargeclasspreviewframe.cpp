#include "view/previewcontainer/actorslargeclasspreviewframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "view/common/roomaccess.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"

#include <QBoxLayout>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcSeatContainer)

namespace {

constexpr int kFullScreenRowWidth = 320;
constexpr int kNormalRowWidth = 240;

} // namespace

ActorsLargeClassPreviewFrame::ActorsLargeClassPreviewFrame(QWidget *parent)
    : ActorsPreviewFrame(parent)
{
    previewControlBar = createPreviewControlBar();
    previewControlBar->resize(previewControlBar->sizeHint());
}

void ActorsLargeClassPreviewFrame::setup()
{
    if (previewLayout)
        return;
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    previewLayout = row;
}

PreviewVideoHolder *ActorsLargeClassPreviewFrame::addActorPreview(const User *user,
                                                                  QObject *stream,
                                                                  VideoSourceType source,
                                                                  StreamType type)
{
    if (!user || !stream || source == VideoSourceNotSeated)
        return nullptr;
    if (previews.size() >= maxSeats) {
        qCDebug(lcSeatContainer)
                << "ActorsLargeClassPreviewFrame::addActorPreview: outof preview num";
        return nullptr;
    }
    PreviewVideoHolder *holder = ActorsPreviewFrame::addActorPreview(user, stream, source, type);
    adjustPreviewFrameSize();
    show();
    Q_EMIT signal_previewNumChanged(previews.size());
    return holder;
}

void ActorsLargeClassPreviewFrame::removeActorPreview(const QString &userId, StreamType type)
{
    const int before = previews.size();
    ActorsPreviewFrame::removeActorPreview(userId, type);
    followSeatCount(before);
}

void ActorsLargeClassPreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *holder,
                                                              bool destroy)
{
    const int before = previews.size();
    ActorsPreviewFrame::removeActorPreviewInternal(holder, destroy);
    if (previewControlBar)
        previewControlBar->hide();
    followSeatCount(before);
}

void ActorsLargeClassPreviewFrame::followSeatCount(int countBefore)
{
    if (previews.size() == countBefore)
        return;
    if (previews.isEmpty())
        hide();
    else
        adjustPreviewFrameSize();
    Q_EMIT signal_previewNumChanged(previews.size());
}

void ActorsLargeClassPreviewFrame::showFullScreen()
{
    qCDebug(lcSeatContainer) << "ActorsLargeClassPreviewFrame::showFullScreen";
    if (appcontext::currentUserIsTeacher())
        setRowWidth(kFullScreenRowWidth);
}

void ActorsLargeClassPreviewFrame::showNormal()
{
    qCDebug(lcSeatContainer) << "ActorsLargeClassPreviewFrame::showNormal";
    if (appcontext::currentUserIsTeacher())
        setRowWidth(kNormalRowWidth);
}

void ActorsLargeClassPreviewFrame::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event) // the row, not the frame, lays the seats out
    if (!appcontext::currentUserIsTeacher())
        setRowWidth(width());
}

void ActorsLargeClassPreviewFrame::setRowWidth(int width)
{
    previewWidth = width;
    adjustPreviewFrameSize();
}

FloatPreviewFrame *ActorsLargeClassPreviewFrame::changePreviewToFloat(const QString &userId,
                                                                      StreamType type)
{
    Q_UNUSED(userId)
    Q_UNUSED(type)
    return nullptr;
}

QWidget *ActorsLargeClassPreviewFrame::getFloatRegion()
{
    return roomaccess::slideFrame();
}

void ActorsLargeClassPreviewFrame::showAllSeatFrames(bool show)
{
    for (const PreviewVideoHolder *holder : qAsConst(previews)) {
        if (PreviewFrame *seat = holder->getVideoFrame())
            seat->setVisible(show);
    }
}

void ActorsLargeClassPreviewFrame::reset()
{
    ActorsPreviewFrame::reset();
    hide();
}

void ActorsLargeClassPreviewFrame::adjustPreviewFrameSize()
{
    const int rowHeight = seatHeightFor(previewWidth);
    setFixedHeight(rowHeight);
    if (previews.isEmpty())
        return;
    const int seatWidth = previewWidth / previews.size();
    for (const PreviewVideoHolder *holder : qAsConst(previews)) {
        if (PreviewFrame *seat = holder->getVideoFrame())
            seat->setFixedSize(seatWidth, rowHeight);
    }
    QTimer::singleShot(1, this, &ActorsLargeClassPreviewFrame::resizePreviewFrames);
}

void ActorsLargeClassPreviewFrame::sortListItem(PreviewVideoHolder *holder)
{
    auto *row = qobject_cast<QBoxLayout *>(previewLayout);
    PreviewFrame *seat = holder ? holder->getVideoFrame() : nullptr;
    if (!row || !seat)
        return;
    const User *user = holder->getUser();
    row->insertWidget(user && user->isTeacher() ? 0 : previews.size() - 1, seat);
}
