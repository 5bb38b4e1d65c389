#include "modules/gathermode/gatherview.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/user.h"
#include "modules/gathermode/gathermusicplayview.h"
#include "view/classroompage/classroomexecutivecenter.h"
// The centre's header uses its pop-up type whole.
#include "clientcontextaccess.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewseatstatusframe.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcGatherView, "classdesk.modules.gathermode")

constexpr int kNameLabelHeight = 20;

QString gatherViewText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// The participant a floating seat shows; null for a seat without a live
// holder or user.
const User *userOf(const FloatPreviewFrame *preview)
{
    const PreviewVideoHolder *holder = preview ? preview->getPreviewHolder() : nullptr;
    return holder ? holder->getUser() : nullptr;
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("(%1,%2 %3x%4)")
            .arg(QString::number(rect.x()),
                 QString::number(rect.y()),
                 QString::number(rect.width()),
                 QString::number(rect.height()));
}

} // namespace

// --- GatherSeatView ---------------------------------------------------------------------

GatherSeatView::GatherSeatView(QWidget *parent)
    : QFrame(parent)
{}

void GatherSeatView::setUp(int width, int height, int)
{
    setObjectName(QStringLiteral("GatherSeatView"));
    setFixedSize(width, height);
    setStyleSheet(QStringLiteral("QFrame{background-color: #0F0F14;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_statusFrame = new GatherSeatStatusFrame(this);
    m_statusFrame->setup();
    m_statusFrame->showSeat(true);
    layout->addWidget(m_statusFrame);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("mNameLabel"));
    m_nameLabel->setFixedWidth(width - 5);
    m_nameLabel->setFixedHeight(kNameLabelHeight);
    m_nameLabel->setStyleSheet(QStringLiteral(
            "#mNameLabel{background-color: transparent;color:#ffffff;font-size:14px}"));
    if (!m_name.isEmpty())
        m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(
                m_name, Qt::ElideRight, m_nameLabel->width()));
    m_nameLabel->hide();
    placeNameLabel();
}

void GatherSeatView::setName(const QString &name)
{
    m_name = name;
    if (!m_nameLabel)
        return;
    if (name.isEmpty()) {
        m_nameLabel->clear();
        m_nameLabel->hide();
        return;
    }
    m_nameLabel->setText(
            m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, m_nameLabel->width()));
    m_nameLabel->show();
}

void GatherSeatView::setSeatStatus(bool isTeacher, int status)
{
    if (!m_statusFrame)
        return;
    m_statusFrame->updateUserStatus(isTeacher,
                                    status == PreviewSeatStatusFrame::UserStatus_Left
                                            ? PreviewSeatStatusFrame::UserStatus_Left
                                            : PreviewSeatStatusFrame::UserStatus_EmptySeat);
}

void GatherSeatView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeNameLabel();
}

void GatherSeatView::placeNameLabel()
{
    if (m_nameLabel)
        m_nameLabel->move(6, height() - m_nameLabel->height() - 2);
}

// --- GatherView: building ---------------------------------------------------------------

GatherView::GatherView(QWidget *parent)
    : FrameBase(parent)
{
    setAttribute(Qt::WA_NativeWindow);
}

void GatherView::setup(QPointer<GatherMusicPlayer> player, const QVector<MusicPlayNode> &musicList)
{
    setObjectName(QStringLiteral("gatherFrame"));
    setStyleSheet(QStringLiteral("#gatherFrame{border-image: "
                                 "url(':/bkg/images/gathermode/bg_gather_mode.png');}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(scaled(40));
    layout->addWidget(createTeacherRow());
    layout->addSpacing(scaled(20));
    layout->addWidget(createStudentGrid());
    layout->addStretch();

    const User *self = appcontext::currentUser();
    if (self && self->isTeacher()) {
        createMusicView(std::move(player), musicList);
        createTopRightButtons();
        placeCornerControls();
    }
    FrameBase::show();
}

QFrame *GatherView::createTeacherRow()
{
    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("teacherposframe"));
    row->setAttribute(Qt::WA_TranslucentBackground);
    row->setFixedHeight(int(2 * m_scale + scaled(125)));
    row->setStyleSheet(QStringLiteral("#teacherposframe{border:3px groove gray;}"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_teacherSeat = new GatherSeatView(row);
    m_teacherSeat->setUp(scaled(220), scaled(125));
    layout->addWidget(m_teacherSeat, 0, Qt::AlignCenter);
    return row;
}

QFrame *GatherView::createStudentGrid()
{
    auto *grid = new QFrame(this);
    grid->setObjectName(QStringLiteral("studentsPosFrame"));
    grid->setAttribute(Qt::WA_TranslucentBackground);
    m_seats.clear();
    auto *rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int row = 0; row < rowCount; ++row) {
        auto *line = new QHBoxLayout;
        line->addStretch();
        for (int column = 0; column < columnCount; ++column) {
            auto *seat = new GatherSeatView(grid);
            seat->setUp(scaled(160), scaled(90));
            line->addWidget(seat);
            if (column < columnCount - 1)
                line->addSpacing(scaled(4));
            m_seats.insert(getMapKey(row, column), seat);
        }
        line->addStretch();
        rows->addLayout(line);
        if (row < rowCount - 1)
            rows->addSpacing(scaled(4));
    }
    return grid;
}

void GatherView::createMusicView(QPointer<GatherMusicPlayer> player,
                                 const QVector<MusicPlayNode> &musicList)
{
    m_musicView = new GatherMusicPlayView(this);
    m_musicView->setScale(m_scale);
    m_musicView->setPlayList(std::move(player),
                             musicList.isEmpty() ? gatherFallbackMusicList() : musicList);
    m_musicView->setup();
}

void GatherView::createTopRightButtons()
{
    // The radius as a decimal number, not truncated like the lengths.
    const QString radius = QString::number(18 * m_scale, 'g', 6);
    m_muteAllButton = new QPushButton(this);
    m_muteAllButton->setObjectName(QStringLiteral("mMuteAllBtn"));
    m_muteAllButton->setFixedSize(m_buttonWidth, m_buttonHeight);
    m_muteAllButton->setStyleSheet(
            QStringLiteral("#mMuteAllBtn{background-color:rgba(69,73,97,229);color:#FFFFFF;"
                           "font-size:14px;border-radius:%1px;}"
                           "#mMuteAllBtn:hover{background-color:rgba(69,73,97,255);}")
                    .arg(radius));
    setMuteAllLook(false);
    connect(m_muteAllButton, &QPushButton::clicked, this, &GatherView::slot_muteAllBtnClicked);
    connect(ClassRoomExecutiveCenter::instance(),
            &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd,
            this,
            &GatherView::slot_updateMuteAllBtnState);

    m_stopButton = new QPushButton(this);
    m_stopButton->setObjectName(QStringLiteral("mCloseBtn"));
    m_stopButton->setFixedSize(m_buttonWidth, m_buttonHeight);
    m_stopButton->setStyleSheet(
            QStringLiteral("#mCloseBtn{background-color:#5280FB;color:#FFFFFF;font-size:14px;"
                           "border-radius:%1px;}"
                           "#mCloseBtn:hover{background-color:#6D95FF;border-radius:%1px;}"
                           "#mCloseBtn:pressed{background-color:#466DD6;border-radius:%1px;}")
                    .arg(radius));
    m_stopButton->setText(gatherViewText("stopgather"));
    connect(m_stopButton, &QPushButton::clicked, this, &GatherView::slot_closeBtnClicked);

    m_topRightFrame = new QFrame(this);
    m_topRightFrame->setObjectName(QStringLiteral("mRightTopBtnFrame"));
    m_topRightFrame->setStyleSheet(
            QStringLiteral("#mRightTopBtnFrame{background-color:transparent;}"));
    m_topRightFrame->setFixedSize(2 * m_buttonWidth + scaled(20) + 2, m_buttonHeight + 2);
    auto *layout = new QHBoxLayout(m_topRightFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    m_muteAllButton->setParent(m_topRightFrame);
    layout->addWidget(m_muteAllButton, 0, Qt::AlignVCenter);
    layout->addSpacing(scaled(20));
    m_stopButton->setParent(m_topRightFrame);
    layout->addWidget(m_stopButton, 0, Qt::AlignVCenter);
    layout->addStretch();
}

void GatherView::setMuteAllLook(bool muted)
{
    m_muteAllButton->setIcon(
            QIcon(muted ? QStringLiteral(":/icon/images/preview/bar_mic_close2.png")
                        : QStringLiteral(":/icon/images/preview/bar_mic_open2.png")));
    m_muteAllButton->setIconSize(QSize(scaled(16), scaled(16)));
    m_muteAllButton->setText(muted ? gatherViewText("unforbiddenAllgather")
                                   : gatherViewText("muteAllAudio"));
}

void GatherView::placeCornerControls()
{
    if (m_musicView)
        m_musicView->move(scaled(20), scaled(32));
    if (m_topRightFrame)
        m_topRightFrame->move(int(width() - m_topRightFrame->width() - 20 * m_scale), scaled(36));
}

// --- GatherView: the buttons ------------------------------------------------------------

void GatherView::slot_muteAllBtnClicked(bool)
{
    if (m_muteAllButton)
        ClassRoomExecutiveCenter::instance()->toggleMuteAllAudio();
}

void GatherView::slot_updateMuteAllBtnState()
{
    if (!m_muteAllButton)
        return;
    const ClientContext *context = ClientContext::clientContext;
    ClassController *controller = context ? context->classController : nullptr;
    setMuteAllLook(controller && controller->isAllAudioMuted());
}

void GatherView::slot_closeBtnClicked(bool)
{
    qCInfo(lcGatherView) << "Gather::GatherView::slot_closeBtnClicked";
    Q_EMIT signal_gatherStop();
}

// --- GatherView: the floating seats -----------------------------------------------------

QString GatherView::getMapKey(int row, int column)
{
    return QStringLiteral("%1_%2").arg(QString::number(row), QString::number(column));
}

GatherSeatView *GatherView::studentSeat(int row, int column) const
{
    return m_seats.value(getMapKey(row, column));
}

QRect GatherView::getBuddyRect(QFrame *seat) const
{
    if (!seat) {
        qCWarning(lcGatherView) << "GatherView::getBuddyRect:buddyFrame is null";
        return QRect();
    }
    return QRect(seat->mapTo(this, QPoint(0, 0)), seat->size());
}

void GatherView::fitPreview(FloatPreviewFrame *preview, QFrame *seat)
{
    if (preview)
        preview->forceMoveGeometry(this, getBuddyRect(seat));
}

void GatherView::addTeacherPreview(FloatPreviewFrame *preview)
{
    const User *user = userOf(preview);
    if (!user) {
        qCWarning(lcGatherView) << "error:Gather::GatherView::addTeacherPreview:but preview is "
                                   "invalid";
        return;
    }
    if (!user->isTeacher()) {
        qCWarning(lcGatherView) << "error:Gather::GatherView::addTeacherPreview:but preview is "
                                   "not teacher";
        return;
    }
    m_teacherPreview = preview;
    m_teacherSeat->setName(user->name);
    fitPreview(preview, m_teacherSeat);
    qCInfo(lcGatherView).noquote() << "Gather::GatherView::buddy rect pos:"
                                              + rectText(getBuddyRect(m_teacherSeat)) + " ,teacher";
}

void GatherView::addStudentPreview(int row, int column, FloatPreviewFrame *preview)
{
    const User *user = userOf(preview);
    if (!user) {
        qCWarning(lcGatherView) << "error:Gather::GatherView::addStudentPreview:but preview is "
                                   "invalid";
        return;
    }
    const QString key = getMapKey(row, column);
    const auto found = m_seats.constFind(key);
    if (found == m_seats.constEnd()) {
        qCWarning(lcGatherView) << "error:Gather::GatherView::addStudentPreview:rowIndex or "
                                   "clouIndex is invalid";
        return;
    }
    GatherSeatView *seat = found.value();
    if (!seat) {
        qCWarning(lcGatherView) << "error:Gather::GatherView::addStudentPreview:buddyFrame is "
                                   "null";
        return;
    }
    m_studentPreviews.insert(user->id, GatherSeatPreview{row, column, preview});
    seat->setName(user->name);
    fitPreview(preview, seat);
    qCInfo(lcGatherView).noquote()
            << "Gather::GatherView::buddy rect pos:" + rectText(getBuddyRect(seat))
                       + ",student:" + user->name;
}

void GatherView::updateSeatView(int row, int column, const QString &name, int status)
{
    if (GatherSeatView *seat = studentSeat(row, column)) {
        seat->setName(name);
        seat->setSeatStatus(false, status);
    }
}

void GatherView::removeTeacherPreview()
{
    m_teacherPreview.clear();
    if (m_teacherSeat)
        m_teacherSeat->setSeatStatus(true, PreviewSeatStatusFrame::UserStatus_Left);
}

void GatherView::removeStudentPreview(const QString &userId)
{
    const auto found = m_studentPreviews.constFind(userId);
    if (found == m_studentPreviews.constEnd())
        return;
    if (GatherSeatView *seat = studentSeat(found->row, found->column))
        seat->setSeatStatus(false, PreviewSeatStatusFrame::UserStatus_Left);
    m_studentPreviews.erase(found);
}

void GatherView::refreshView()
{
    if (m_teacherPreview && m_teacherSeat && m_teacherPreview->width() != m_teacherSeat->width()) {
        qCInfo(lcGatherView) << "GatherView::refresh teacher size";
        fitPreview(m_teacherPreview, m_teacherSeat);
    }
    for (auto it = m_studentPreviews.cbegin(); it != m_studentPreviews.cend(); ++it) {
        FloatPreviewFrame *preview = it->preview;
        GatherSeatView *seat = studentSeat(it->row, it->column);
        if (!preview || !seat || preview->size() == seat->size())
            continue;
        const QString key = getMapKey(it->row, it->column);
        qCInfo(lcGatherView).noquote() << "GatherView::refresh student size:" + key;
        fitPreview(preview, seat);
    }
}

void GatherView::stopGatherPreview()
{
    ActorsPreviewFrame *seats = roomaccess::seatContainer();
    if (!seats) {
        qCWarning(lcGatherView) << "Gather::GatherView::stopGatherPreview:actorsPreview is null";
        return;
    }
    if (FloatPreviewFrame *teacher = std::exchange(m_teacherPreview, nullptr))
        seats->changeGatherToPreview(teacher);
    for (const GatherSeatPreview &placement : std::exchange(m_studentPreviews, {})) {
        if (placement.preview)
            seats->changeGatherToPreview(placement.preview);
    }
    m_seats.clear();
    if (m_musicView)
        m_musicView->reset();
    seats->changeGaherToPreviewEnd();
}

void GatherView::resizeEvent(QResizeEvent *event)
{
    placeCornerControls();
    if (m_teacherPreview)
        fitPreview(m_teacherPreview, m_teacherSeat);
    for (const GatherSeatPreview &placement : qAsConst(m_studentPreviews))
        fitPreview(placement.preview, studentSeat(placement.row, placement.column));
    FrameBase::resizeEvent(event);
}
