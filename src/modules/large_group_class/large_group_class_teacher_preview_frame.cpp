#include "modules/large_group_class/large_group_class_teacher_preview_frame.h"

#include "modules/large_group_class/large_group_class_next_group_button.h"

#include <QHBoxLayout>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLargeGroupSeats, "classdesk.largegroup.seats")

namespace {

const QSize kNextGroupButtonSize(40, 112);
const int kSpacing = 10;
const int kFiveSeatsLayout = 1;

} // namespace

LargeGroupClassTeacherPreviewFrame::LargeGroupClassTeacherPreviewFrame(QWidget *parent)
    : ActorsSmallClassPreviewFrameFlexible(parent)
{
    m_nextGroupButton = new LargeGroupClassNextGroupButton(m_pFrame5);
    m_nextGroupButton->hide();
    m_nextGroupButton->setFixedSize(kNextGroupButtonSize);
    if (m_pMainRowLayout)
        m_pMainRowLayout->addWidget(m_nextGroupButton);
}

void LargeGroupClassTeacherPreviewFrame::setup()
{
    ActorsSmallClassPreviewFrameFlexible::setup();
    // The large-group strip always shows one row of the current group.
    m_nLayoutType = kFiveSeatsLayout;
}

void LargeGroupClassTeacherPreviewFrame::reset()
{
    ActorsSmallClassPreviewFrameFlexible::reset();
    m_nextGroupButton->hide();
}

FloatPreviewFrame *LargeGroupClassTeacherPreviewFrame::changePreviewToFloat(const QString &userId,
                                                                            StreamType type)
{
    Q_UNUSED(userId)
    Q_UNUSED(type)
    return nullptr;
}

void LargeGroupClassTeacherPreviewFrame::changeFloatToPreview(const QString &userId,
                                                              StreamType type)
{
    Q_UNUSED(userId)
    Q_UNUSED(type)
}

int LargeGroupClassTeacherPreviewFrame::getSpacing() const
{
    return kSpacing;
}

int LargeGroupClassTeacherPreviewFrame::getExtSpacing() const
{
    return m_nextGroupButton->width();
}

void LargeGroupClassTeacherPreviewFrame::adjustPreviewFrameSize()
{
    qCInfo(lcLargeGroupSeats) << "LargeGroupClassTeacherPreviewFrame::"
                              << "adjustPreviewFrameSize";
    m_nextGroupButton->raise();
}

void LargeGroupClassTeacherPreviewFrame::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
}

void LargeGroupClassTeacherPreviewFrame::doubleClickedPreview(const PreviewFrame *frame)
{
    Q_UNUSED(frame)
    qCInfo(lcLargeGroupSeats) << "doubleClickedPreview";
}
