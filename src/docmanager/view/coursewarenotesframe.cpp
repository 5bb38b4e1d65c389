#include "docmanager/view/coursewarenotesframe.h"

#include "modules/metricpost/metricpostmanager.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcCoursewareNotes, "classdesk.docs.notes")

const int kWindowHeight = 150;
const int kLineHeight = 21;

QVBoxLayout *tightColumn(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

CoursewareNotesFrame::CoursewareNotesFrame(QWidget *parent)
    : FrameBase(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    SetTrackVisible(true, false);
    initView();
}

QTextEdit *CoursewareNotesFrame::notesView() const
{
    return m_notesView.data();
}

void CoursewareNotesFrame::initView()
{
    if (m_notesView)
        return;
    auto *background = new QFrame(this);
    background->setStyleSheet(
            QStringLiteral("QFrame{background: rgba(69,73,97,90%); border-radius:6px;}"));

    auto *close = new QPushButton(background);
    close->setObjectName(QStringLiteral("notesCloseButton"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setFixedSize(16, 16);
    close->setStyleSheet(QStringLiteral(
            "QPushButton {background-color:transparent; image: "
            "url(':/icon/lu_images/icon_notes_close.png');} QPushButton:hover{image: "
            "url(':/icon/lu_images/icon_notes_close_hover.png')}"));
    connect(close, &QPushButton::clicked, this, &CoursewareNotesFrame::slot_hide);

    m_notesView = new QTextEdit(background);
    m_notesView->setObjectName(QStringLiteral("notesView"));
    m_notesView->setReadOnly(true);
    m_notesView->document()->setDocumentMargin(0);
    m_notesView->setContextMenuPolicy(Qt::NoContextMenu);
    m_notesView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notesView->setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/notes_view.qss")));

    tightColumn(this)->addWidget(background);
    QVBoxLayout *column = tightColumn(background);
    column->addSpacing(8);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(close);
    row->addSpacing(8);
    column->addLayout(row);
    column->addWidget(m_notesView);
    setFixedHeight(kWindowHeight);

    if (UISettings *texts = UISettings::soleInstance())
        m_noNotesHint = texts->getString(QStringLiteral("noNoteHint"));
    m_notesView->setPlainText(m_noNotesHint);
}

void CoursewareNotesFrame::setNotes(const QString &notes)
{
    initView();
    qCInfo(lcCoursewareNotes).noquote() << "CoursewareNotesFrame::setNotes:" << notes;
    if (notes == m_notes)
        return;
    m_notes = notes;
    // Notes are the page's text, never markup.
    m_notesView->setPlainText(notes.isEmpty() ? m_noNotesHint : notes);
    QTextCursor cursor(m_notesView->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(kLineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

void CoursewareNotesFrame::hideWindow()
{
    hide();
    Q_EMIT signal_hide();
}

void CoursewareNotesFrame::slot_hide()
{
    hide();
    Q_EMIT signal_hide();
    report(false, 2);
}

void CoursewareNotesFrame::report(bool show, int closingMethod)
{
    if (show) {
        MetricpostManager::instance()->metricpost(QStringLiteral("PCViewNote"));
        return;
    }
    QMap<QString, QString> properties{
            {QStringLiteral("closing_method"), QString::number(closingMethod)}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PCCloseNote"), properties);
}
