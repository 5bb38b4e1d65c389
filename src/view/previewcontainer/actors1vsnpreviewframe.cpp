#include "view/previewcontainer/actors1vsnpreviewframe.h"

#include "adapter/captureadapter.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "view/previewframe/previewframe.h"

#include <algorithm>
#include <functional>

PreviewBoxLayout::PreviewBoxLayout(Actors1vsNPreviewFrame *owner)
    : m_owner(owner)
{}

void PreviewBoxLayout::setGeometry(const QRect &rect)
{
    QHBoxLayout::setGeometry(rect);
    if (rect.width() == m_lastWidth)
        return;
    m_lastWidth = rect.width();
    m_owner->resizePreviewFrames();
}

void Actors1vsNPreviewFrame::setup()
{
    if (previewLayout)
        return;
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QWidget(this);
    outer->addStretch(1);
    outer->addWidget(row);
    outer->addStretch(1);
    auto *layout = new PreviewBoxLayout(this);
    layout->setSpacing(seatSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayout(layout);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setFixedHeight(seatHeight);
    previewLayout = layout;
}

PreviewVideoHolder *Actors1vsNPreviewFrame::addActorPreview(const User *user,
                                                            QObject *stream,
                                                            VideoSourceType source,
                                                            StreamType type)
{
    if (!user || !stream)
        return nullptr;
    PreviewVideoHolder *holder = ActorsPreviewFrame::addActorPreview(user, stream, source, type);
    if (!holder)
        return nullptr;
    Q_EMIT signal_previewNumChanged(previews.size());
    adjustPreviewFrameSize();
    return holder;
}

void Actors1vsNPreviewFrame::removeActorPreview(const QString &userId, StreamType type)
{
    const int before = previews.size();
    ActorsPreviewFrame::removeActorPreview(userId, type);
    if (previews.size() == before)
        return;
    Q_EMIT signal_previewNumChanged(previews.size());
    adjustPreviewFrameSize();
}

void Actors1vsNPreviewFrame::reset()
{
    ActorsPreviewFrame::reset();
    m_layoutWidgets.clear();
    Q_EMIT signal_previewNumChanged(previews.size());
    adjustPreviewFrameSize();
}

void Actors1vsNPreviewFrame::adjustPreviewFrameSize()
{
    if (previews.isEmpty())
        return;
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        PreviewFrame *seat = holder->getVideoFrame();
        if (!seat)
            continue;
        seat->setFixedSize(seatWidth, seatHeight);
        if (previewLayout)
            previewLayout->setAlignment(seat, Qt::AlignVCenter);
    }
    setFixedHeight(seatHeight);
}

void Actors1vsNPreviewFrame::resizePreviewFrames()
{
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        PreviewFrame *seat = holder->getVideoFrame();
        if (!seat)
            continue;
        seat->resize();
        auto *player = qobject_cast<PlayerAdapter *>(holder->getStream());
        if (holder->getVideoSource() == VideoSourcePlayer && player)
            player->resize();
    }
}

void Actors1vsNPreviewFrame::sortListItem(PreviewVideoHolder *holder)
{
    UserManager *users = UserManager::soleInstance;
    const User *user = holder ? holder->getUser() : nullptr;
    // A student seated without a roster entry still gets a place in the row.
    if (users && user && user->isStudent() && !users->getStudent(user->id))
        users->addStudent(user->id, user->name, QString(), QString());
    QList<User *> students = users ? users->getStudents() : QList<User *>();
    std::stable_sort(students.begin(), students.end(), [](const User *a, const User *b) {
        return a->id.toInt() < b->id.toInt();
    });
    const auto seatOf = [this](const std::function<bool(const User *)> &matches) {
        const auto found = std::find_if(previews.cbegin(), previews.cend(), [&](const auto *seat) {
            return seat->getUser() && matches(seat->getUser());
        });
        return found == previews.cend() ? nullptr : *found;
    };
    // Even places go left of the teacher, outwards; odd places right.
    QList<PreviewVideoHolder *> row;
    for (int i = 0; i < students.size(); i += 2) {
        const QString id = students.at(i)->id;
        if (PreviewVideoHolder *seat = seatOf([&id](const User *u) { return u->id == id; }))
            row.prepend(seat);
    }
    if (PreviewVideoHolder *teacher = seatOf([](const User *u) { return u->isTeacher(); }))
        row.append(teacher);
    for (int i = 1; i < students.size(); i += 2) {
        const QString id = students.at(i)->id;
        if (PreviewVideoHolder *seat = seatOf([&id](const User *u) { return u->id == id; }))
            row.append(seat);
    }
    if (!previewLayout)
        return;
    for (const QPointer<QWidget> &placed : qAsConst(m_layoutWidgets)) {
        if (placed)
            previewLayout->removeWidget(placed);
    }
    m_layoutWidgets.clear();
    auto *box = static_cast<QBoxLayout *>(previewLayout);
    for (PreviewVideoHolder *seated : qAsConst(row)) {
        if (PreviewFrame *seat = seated->getVideoFrame()) {
            box->addWidget(seat);
            m_layoutWidgets.append(seat);
        }
    }
}
