#include "view/chatviews/noticeboardframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/chatviews/noticeedit.h"
#include "view/common/uisettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcNoticeBoard, "classdesk.view.noticeboard")

constexpr int kViewingHeight = 120;
constexpr int kEditingHeight = 160;
constexpr int kTeacherEmptyHeight = 95;
constexpr int kOtherEmptyHeight = 73;
constexpr int kButtonRowHeight = 35;
constexpr int kEditorHeight = 68;
constexpr int kFailureToastMs = 5000;

const char kCounterStyle[] = "QLabel#notice_curCharNumLabel{color:%1;padding:0;font-size:14px}";

QString noticeBoardFrameText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// The class and user an experience lesson keeps its notice under; null
// outside an experience lesson.
const ClassEntry *experienceLessonClass()
{
    if (!isExperienceLesson() || !appcontext::currentUser())
        return nullptr;
    return appcontext::currentClass();
}

QPushButton *rowButton(const char *name, const char *key, const char *style, int scale)
{
    auto *button = new QPushButton(noticeBoardFrameText(key));
    button->setObjectName(QLatin1String(name));
    button->setStyleSheet(QLatin1String(style));
    button->setFixedSize(48 * scale, 26 * scale);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

NoticeBoardFrame::NoticeBoardFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("notice"));
    setFixValue();
}

void NoticeBoardFrame::setFixValue()
{
    m_scale = Constants::ratioScale;
    m_referenceWidth = 320 * m_scale;
    m_sideMargin = 20 * m_scale;
    m_counterIndent = 4 * m_scale;
}

void NoticeBoardFrame::setup()
{
    const bool largeClass = appcontext::isLargeClass();
    setStyleSheet(largeClass
                          ? QStringLiteral("NoticeBoardFrame#notice{background-color: "
                                           "transparent;border-bottom:1px solid #0fffffff;}")
                          : QStringLiteral("NoticeBoardFrame#notice{background-color: rgba(255, "
                                           "255, 255, 255);border-bottom:1px solid #0fffffff;}"));
    const bool teacher = isMeTeacher();
    m_emptyHeight = teacher ? kTeacherEmptyHeight : kOtherEmptyHeight;

    m_noNoticeLabel = new QLabel(noticeBoardFrameText(teacher ? "classroomnonotice_teacher"
                                                              : "classroomnonotice_student"));
    m_noNoticeLabel->setObjectName(QStringLiteral("no_notice_titletext"));
    m_noNoticeLabel->setStyleSheet(
            QStringLiteral("QLabel#no_notice_titletext{color:rgba(255,255,255,76);font:12px;}"));
    m_noNoticeLabel->setContentsMargins(20 * m_scale, 3 * m_scale, 20 * m_scale, 0);
    m_noNoticeLabel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(15 * m_scale);
    layout->addWidget(createTitleRow());
    layout->addWidget(m_noNoticeLabel);
    layout->addWidget(createEditorRow());
    layout->addWidget(createButtonRow());
    layout->addSpacing(10 * m_scale);
}

QWidget *NoticeBoardFrame::createTitleRow()
{
    auto *row = new QFrame;
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setFixedHeight(20 * m_scale);
    auto *title = new QLabel(noticeBoardFrameText("classroomnotice"));
    title->setObjectName(QStringLiteral("notice_titletext"));
    title->setStyleSheet(
            QStringLiteral("QLabel#notice_titletext{color:rgba(255,255,255,128);font:14px;}"));
    m_editButton = new QPushButton;
    m_editButton->setObjectName(QStringLiteral("notice_editbtn"));
    m_editButton->setFixedSize(16 * m_scale, 16 * m_scale);
    m_editButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_editButton->setStyleSheet(
            QStringLiteral("QPushButton#notice_editbtn{border-image: "
                           "url(:/icon/images/icon_edit_notice_disable.png);}"));
    m_editButton->hide();
    connect(m_editButton, &QPushButton::clicked, this, &NoticeBoardFrame::editNotice);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(16);
    layout->addWidget(title);
    layout->addWidget(m_editButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addSpacing(m_sideMargin * m_scale);
    return row;
}

QWidget *NoticeBoardFrame::createEditorRow()
{
    auto *row = new QFrame;
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_editor = new NoticeEdit;
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_editor->setFixedHeight(kEditorHeight);
    m_editor->enableInputMode(false);
    m_editor->setEnabled(true);
    m_editor->setMaxLength(kMaxNoticeLength);
    m_editor->setLineHeight(5);
    m_editor->setHintText(QString());
    connect(m_editor, &NoticeEdit::inputChanged, this, &NoticeBoardFrame::onInputChanged);
    m_editor->hide();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(m_sideMargin * m_scale);
    layout->addWidget(m_editor);
    layout->addSpacing(m_sideMargin * m_scale);
    return row;
}

QWidget *NoticeBoardFrame::createButtonRow()
{
    m_buttonRow = new QFrame;
    m_buttonRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buttonRow->setFixedHeight(kButtonRowHeight * m_scale);
    m_counterLabel = new QLabel(QStringLiteral("0"));
    m_counterLabel->setObjectName(QStringLiteral("notice_curCharNumLabel"));
    m_counterLabel->setStyleSheet(QString::fromLatin1(kCounterStyle).arg("#8c8c8c"));
    auto *limit = new QLabel(QStringLiteral("/ %1").arg(kMaxNoticeLength));
    limit->setObjectName(QStringLiteral("notice_limitNumLabel"));
    limit->setStyleSheet(
            QStringLiteral("QLabel#notice_limitNumLabel{color:#8c8c8c;padding:0;font-size:14px}"));
    m_saveButton = rowButton("noticesavebtn",
                             "save",
                             "QPushButton#noticesavebtn{border-radius:13px;color:white;background:"
                             "#5280FB;font-size:12px}",
                             m_scale);
    m_cancelButton = rowButton("noticecancelbtn",
                               "cancel",
                               "QPushButton#noticecancelbtn{border-radius:13px;color:#80ffffff;"
                               "background:transparent;font-size:12px;border:1px solid #D9D9D9;}",
                               m_scale);
    connect(m_saveButton, &QPushButton::clicked, this, &NoticeBoardFrame::selectSave);
    connect(m_cancelButton, &QPushButton::clicked, this, &NoticeBoardFrame::selectCancel);
    auto *layout = new QHBoxLayout(m_buttonRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing((m_counterIndent + m_sideMargin) * m_scale);
    layout->addWidget(m_counterLabel);
    layout->addWidget(limit);
    layout->addStretch(10);
    layout->addWidget(m_saveButton, 0, Qt::AlignRight);
    layout->addSpacing(8 * m_scale);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
    layout->addSpacing(m_sideMargin * m_scale);
    m_buttonRow->hide();
    return m_buttonRow;
}

void NoticeBoardFrame::setCanEdit(bool canEdit)
{
    m_canEdit = canEdit;
    if (canEdit)
        return;
    // Someone who may not edit sees neither the edit row nor its button.
    setEditMode(false);
    if (m_editButton)
        m_editButton->hide();
}

void NoticeBoardFrame::setEditMode(bool on)
{
    if (on && !m_editMode)
        enterEditMode();
    else if (!on && m_editMode)
        leaveEditMode();
}

void NoticeBoardFrame::enterEditMode()
{
    if (!m_editor || !m_canEdit)
        return;
    m_editMode = true;
    m_buttonRow->show();
    m_editor->show();
    m_editor->enableInputMode(true);
    m_editButton->hide();
    setFixedHeight(kEditingHeight);
    m_noNoticeLabel->hide();
}

void NoticeBoardFrame::leaveEditMode()
{
    m_editMode = false;
    m_buttonRow->hide();
    m_editor->enableInputMode(false);
    if (m_canEdit)
        m_editButton->show();
    setFixedHeight(kViewingHeight);
}

void NoticeBoardFrame::editNotice(bool checked)
{
    Q_UNUSED(checked)
    setEditMode(true);
    ReportUserOptWithParas(QStringLiteral("common"),
                           ReportUserOptCode::noticeBoardEdited,
                           QStringLiteral("edit_notice"),
                           {},
                           QStringLiteral("teacher_edit_notice"),
                           0);
}

void NoticeBoardFrame::updateContentView()
{
    setEditMode(false);
    if (!m_editor)
        return;
    if (!m_notice.isEmpty()) {
        m_editor->setPlainText(m_notice);
        m_editor->show();
        m_noNoticeLabel->hide();
        setFixedHeight(kViewingHeight);
    } else {
        // Cleared, so that the next edit starts from nothing.
        m_editor->clear();
        m_editor->hide();
        m_noNoticeLabel->show();
        setFixedHeight(m_emptyHeight);
    }
}

void NoticeBoardFrame::selectSave(bool checked)
{
    Q_UNUSED(checked)
    if (!m_editor)
        return;
    if (!m_publishEnabled) {
        popTipDialog(noticeBoardFrameText("cannotpublish"), true, this);
        return;
    }
    setEditMode(false);
    const QString edited = m_editor->getResultText();
    if (edited == m_notice && !edited.isEmpty())
        return;
    m_notice = edited;
    publishNoticeInner();
}

void NoticeBoardFrame::publishNoticeInner()
{
    const ClassEntry *entry = appcontext::currentClass();
    if (entry && !isExperienceLesson())
        Q_EMIT publishNotice(encodeUrl(m_notice));
    updateContentView();
}

void NoticeBoardFrame::selectCancel(bool checked)
{
    Q_UNUSED(checked)
    updateContentView();
}

void NoticeBoardFrame::showConfirmedNotice(const QString &notice)
{
    m_notice = notice;
    m_confirmedNotice = notice;
    updateContentView();
}

void NoticeBoardFrame::slot_onPublishNoticeResult(QString msg, bool result)
{
    if (!result) {
        m_notice = m_confirmedNotice;
        updateContentView();
        makeToast(ToastTip_Auto, noticeBoardFrameText("noticepublishfailed"), kFailureToastMs);
        return;
    }
    showConfirmedNotice(decodeUrl(msg));
    if (const ClassEntry *entry = experienceLessonClass())
        getSerializationCenter()->setPublishMessage(entry->getClassId(),
                                                    appcontext::currentUser()->id,
                                                    entry->getScenario(),
                                                    m_confirmedNotice);
}

void NoticeBoardFrame::onRecvNotice(const QString &msg)
{
    // The teacher's edit goes first; the page's notice would overwrite it.
    if (m_editMode)
        return;
    qCInfo(lcNoticeBoard) << "NoticeBoardFrame::onRecvNotice";
    showConfirmedNotice(decodeUrl(msg));
}

void NoticeBoardFrame::onEnablePublish()
{
    m_publishEnabled = true;
    UpdateEditBtnState(m_canEdit);
    if (const ClassEntry *entry = experienceLessonClass())
        showConfirmedNotice(getSerializationCenter()->getPublishMessage(
                entry->getClassId(), appcontext::currentUser()->id, entry->getScenario()));
}

void NoticeBoardFrame::onDisablePublish()
{
    m_publishEnabled = false;
    UpdateEditBtnState(false);
}

void NoticeBoardFrame::UpdateEditBtnState(bool active)
{
    if (!m_editButton)
        return;
    if (active) {
        m_editButton->setStyleSheet(QStringLiteral("QPushButton#notice_editbtn{border-image: "
                                                   "url(:/icon/images/icon_edit_notice.png);}"));
        m_editButton->show();
        m_editButton->setEnabled(true);
        return;
    }
    m_editButton->setStyleSheet(
            QStringLiteral("QPushButton#notice_editbtn{border-image: "
                           "url(:/icon/images/icon_edit_notice_disable.png);}"));
    if (m_canEdit)
        m_editButton->setEnabled(false);
    else
        m_editButton->hide();
}

void NoticeBoardFrame::onInputChanged(int charCount, int lineCount)
{
    Q_UNUSED(lineCount)
    if (!m_counterLabel)
        return;
    m_counterLabel->setText(QString::number(charCount));
    m_counterLabel->setStyleSheet(QString::fromLatin1(kCounterStyle)
                                          .arg(charCount >= kMaxNoticeLength
                                                       ? QStringLiteral("red")
                                                       : QStringLiteral("rgba(255,255,255,128)")));
}

void NoticeBoardFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const double ratio = double(width()) / m_referenceWidth;
    qCInfo(lcNoticeBoard) << "NoticeBoardFrame::resizeEvent:" << width() << ratio;
    if (m_buttonRow)
        m_buttonRow->setFixedHeight(int(kButtonRowHeight * m_scale * ratio));
}

void NoticeBoardFrame::reset()
{
    m_notice.clear();
    m_confirmedNotice.clear();
    m_publishEnabled = false;
    if (m_editor)
        m_editor->clear();
    updateContentView();
}
