#include "modules/large_group_class/large_group_class_student_class_board.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/large_group_class/large_group_class_group_name_button.h"
#include "modules/large_group_class/large_group_class_pages.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcLargeGroupStudent, "classdesk.largegroup.student")

namespace {

const int kRankButtonSize = 50;
const int kRankButtonRight = 40;
const int kRankButtonBottom = 210;
const int kNameButtonRight = 10;
const int kNameButtonBelowSeats = 40;

} // namespace

LargeGroupClassStudentClassBoard::LargeGroupClassStudentClassBoard(QWidget *parent)
    : StudentClassBoard(parent)
{}

QWidget *LargeGroupClassStudentClassBoard::createContentFrame()
{
    QWidget *content = StudentClassBoard::createContentFrame();
    m_rankButton = createStudentRankButton();
    m_rankButton->setParent(content);
    m_rankButton->show();
    m_rankButton->raise();
    m_groupNameButton = new LargeGroupClassGroupNameButton(content);
    m_groupNameButton->hide();
    m_groupNameButton->raise();
    return content;
}

QPushButton *LargeGroupClassStudentClassBoard::createStudentRankButton()
{
    qCInfo(lcLargeGroupStudent) << "createStudentRankButton";
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("student_rank_button"));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kRankButtonSize, kRankButtonSize);
    button->setStyleSheet(QStringLiteral(
            "QPushButton{border-image:url(:/icon/images/student_ranking_list_btn_normal.png) 0 0 0 "
            "0 stretch stretch;background-position:center;background-repeat:no-repeat;}"
            "QPushButton:hover{border-image:url(:/icon/images/"
            "student_ranking_list_btn_hover.png) 0 0 0 0 stretch stretch;}"
            "QPushButton:pressed{border-image:url(:/icon/images/"
            "student_ranking_list_btn_normal.png) 0 0 0 0 stretch stretch;}"));
    connect(button,
            &QPushButton::clicked,
            this,
            &LargeGroupClassStudentClassBoard::onStudentRankButtonClicked);
    return button;
}

void LargeGroupClassStudentClassBoard::onStudentRankButtonClicked()
{
    qCInfo(lcLargeGroupStudent) << "onStudentRankButtonClicked";
    handsUpManagerDialog();
}

void LargeGroupClassStudentClassBoard::handsUpManagerDialog()
{
    const ClientContext *context = ClientContext::clientContext;
    const bool english = context && context->getLanguage() == QLatin1String("en");
    const QString url = large_group_class::pageUrl(
            english ? QStringLiteral("en/") : QString(),
            QStringLiteral("embedded/grouprank?deviceName=pc&lessonId="),
            large_group_class::PageToken::Included);
    const QSize content = m_contentFrame ? m_contentFrame->size() : size();
    large_group_class::openPage(
            this, url, QRect(content.width() - 520, content.height() - 550, 420, 590), false);
}

void LargeGroupClassStudentClassBoard::contentFrameResized()
{
    StudentClassBoard::contentFrameResized();
    if (!m_contentFrame)
        return;
    const int width = m_contentFrame->width();
    const int height = m_contentFrame->height();
    if (m_rankButton)
        m_rankButton->move(width - kRankButtonRight - m_rankButton->width(),
                           height - kRankButtonBottom - m_rankButton->height());
    if (m_groupNameButton && m_actorsPreviewFrame) {
        const int y = m_slideFrame ? m_slideFrame->y()
                                   : m_actorsPreviewFrame->height() + kNameButtonBelowSeats;
        m_groupNameButton->move(width - m_groupNameButton->width() - kNameButtonRight, y);
    }
}

void LargeGroupClassStudentClassBoard::maskContentFrame(const QString &key, bool largeFont)
{
    StudentClassBoard::maskContentFrame(key, largeFont);
    // The ranking stays reachable over the masks of a finished class.
    if (m_rankButton)
        m_rankButton->raise();
}

void LargeGroupClassStudentClassBoard::unmaskContentFrame()
{
    StudentClassBoard::unmaskContentFrame();
    if (m_rankButton)
        m_rankButton->show();
}

void LargeGroupClassStudentClassBoard::classStatusUpdated(const ClassEntry *entry)
{
    StudentClassBoard::classStatusUpdated(entry);
    if (m_groupNameButton && entry)
        m_groupNameButton->setVisible(entry->status == 1 || entry->status == 2);
}

void LargeGroupClassStudentClassBoard::classStarted(const ClassEntry *entry)
{
    StudentClassBoard::classStarted(entry);
    if (m_groupNameButton)
        m_groupNameButton->setVisible(true);
}

void LargeGroupClassStudentClassBoard::classEnd(const ClassEntry *entry)
{
    StudentClassBoard::classEnd(entry);
    if (m_groupNameButton)
        m_groupNameButton->setVisible(false);
}

bool LargeGroupClassStudentClassBoard::joinClassRoom(const QString &roomId)
{
    return StudentClassBoard::joinClassRoom(roomId);
}

void LargeGroupClassStudentClassBoard::exitClassRoom(eLeaveFrom reason)
{
    ClassBoard::exitClassRoom(reason);
    GroupManager::instance()->reset();
    if (m_groupNameButton)
        m_groupNameButton->setGroupName(QString());
}
