#include "view/pagecontrol/pagescontrolbar.h"

#include "adapter/docadapter/slideadapter.h"
#include "clientcontext.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "utils/utility.h"
#include "view/pagecontrol/adaptersignals.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcPageBar, "classdesk.view.pagecontrol")

namespace {

const int kBarHeight = 32;
const int kPagesControlBarWidth = 220;
const int kLayoutSpacing = 10;
const QSize kPagesControlBarButtonSize(20, 20);
const int kStartTimerMs = 1500;
const int kRunTimerMs = 500;
const char kShortcutIds[] = "pageBarShortcutIds";

// Light on the bar's dark ground, as its pictures are: without a colour the
// page numbers were black on it.
const QString kPagesControlBarTextStyle
        = QStringLiteral("background-color:transparent; text-align:center; color: #E0E1EC; "
                         "border:none; font-family: \"微软雅黑\";");

// A button that the bar's keys press from anywhere in the program: the
// shortcut ids grabbed for it are kept on it.
class ShortcutClicker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        const int id = static_cast<QShortcutEvent *>(event)->shortcutId();
        if (!button || !button->property(kShortcutIds).value<QList<int>>().contains(id))
            return false;
        button->click();
        return true;
    }
};

const char *pagesControlBarYesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

PagesControlBar::PagesControlBar(const QString &containerId, QWidget *parent)
    : SlideControlBar(containerId, parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &PagesControlBar::slot_timeout);
    setObjectName(QStringLiteral("PagesControlBar"));
}

// ---- Controls ----

void PagesControlBar::setup()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(kBarHeight);
    setFixedWidth(kPagesControlBarWidth);
    setTransparentAttribute();

    m_previewToggle = createControlCheckBox(QStringLiteral("coursewarePreview"),
                                            kPagesControlBarButtonSize,
                                            QStringLiteral("icon_courseware_preview"),
                                            QStringLiteral("icon_courseware_preview_hover"),
                                            QStringLiteral("icon_courseware_preview_hover"),
                                            QStringLiteral("coursewarePreview"));
    m_previewToggle->hide();
    connect(m_previewToggle, &QCheckBox::clicked, this, &PagesControlBar::slot_preview);
    m_notesToggle = createControlCheckBox(QStringLiteral("coursewareNote"),
                                          kPagesControlBarButtonSize,
                                          QStringLiteral("icon_courseware_note"),
                                          QStringLiteral("icon_courseware_note_hover"),
                                          QStringLiteral("icon_courseware_note_hover"),
                                          QStringLiteral("coursewareNote"));
    m_notesToggle->hide();
    connect(m_notesToggle, &QCheckBox::clicked, this, &PagesControlBar::slot_notes);
    m_toggleSeparator = createSeparatorLabel();
    m_toggleSeparator->hide();

    QPushButton *first = createControlButton(QStringLiteral("toFirstPage"),
                                             kPagesControlBarButtonSize,
                                             QStringLiteral("icon_first_page"),
                                             QStringLiteral("icon_first_page_hover"),
                                             QStringLiteral("toFirstPage"));
    registerKey(first, QKeySequence(tr("Home")));
    connect(first, &QPushButton::clicked, this, &PagesControlBar::toFirstPage);
    QPushButton *previous = createControlButton(QStringLiteral("toPreviousPage"),
                                                kPagesControlBarButtonSize,
                                                QStringLiteral("icon_previous_page"),
                                                QStringLiteral("icon_previous_page_hover"),
                                                QStringLiteral("toPreviousPage"));
    registerKey(previous, QKeySequence(tr("Left")));
    registerKey(previous, QKeySequence(QKeySequence::MoveToPreviousPage));
    connect(previous, &QPushButton::clicked, this, &PagesControlBar::toPreviousPage);

    m_pageEdit = new QLineEdit(this);
    m_pageEdit->setObjectName(QStringLiteral("pageEdit"));
    m_pageEdit->setFixedSize(28, 18);
    m_pageEdit->setStyleSheet(QStringLiteral("border:2px groove gray;border-radius:6px;padding:2px "
                                             "2px; color: #E0E1EC; background: transparent; "
                                             "font-family: \"微软雅黑\";"));
    m_pageValidator = new QIntValidator(0, 0, m_pageEdit);
    m_pageEdit->setValidator(m_pageValidator);
    connect(m_pageEdit, &QLineEdit::returnPressed, this, &PagesControlBar::updatePageEdit);
    auto *slash = new QPushButton(QStringLiteral("/"), this);
    slash->setObjectName(QStringLiteral("pageSeparator"));
    slash->setFixedSize(10, 18);
    slash->setStyleSheet(kPagesControlBarTextStyle);
    auto *count = new QPushButton(QStringLiteral("%1").arg(m_pageCount), this);
    count->setObjectName(QStringLiteral("indexPage"));
    count->setFixedSize(18, 18);
    count->setStyleSheet(kPagesControlBarTextStyle);

    QPushButton *next = createControlButton(QStringLiteral("toNextPage"),
                                            kPagesControlBarButtonSize,
                                            QStringLiteral("icon_next_page"),
                                            QStringLiteral("icon_next_page_hover"),
                                            QStringLiteral("toNextPage"));
    registerKey(next, QKeySequence(tr("Right")));
    registerKey(next, QKeySequence(QKeySequence::MoveToNextPage));
    connect(next, &QPushButton::clicked, this, &PagesControlBar::toNextPage);
    // The last page has no key.
    QPushButton *last = createControlButton(QStringLiteral("toLastPage"),
                                            kPagesControlBarButtonSize,
                                            QStringLiteral("icon_last_page"),
                                            QStringLiteral("icon_last_page_hover"),
                                            QStringLiteral("toLastPage"));
    connect(last, &QPushButton::clicked, this, &PagesControlBar::toLastPage);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(kLayoutSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    for (QWidget *control : {static_cast<QWidget *>(m_previewToggle),
                             static_cast<QWidget *>(m_notesToggle),
                             static_cast<QWidget *>(m_toggleSeparator),
                             static_cast<QWidget *>(first),
                             static_cast<QWidget *>(createSeparatorLabel())})
        layout->addWidget(control, 0, Qt::AlignVCenter);
    auto *pageLayout = new QHBoxLayout;
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : {static_cast<QWidget *>(previous),
                             static_cast<QWidget *>(m_pageEdit),
                             static_cast<QWidget *>(slash),
                             static_cast<QWidget *>(count)})
        pageLayout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addLayout(pageLayout);
    for (QWidget *control : {static_cast<QWidget *>(next),
                             static_cast<QWidget *>(createSeparatorLabel()),
                             static_cast<QWidget *>(last)})
        layout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    runTimer();
}

void PagesControlBar::setTransparentAttribute()
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QPushButton *PagesControlBar::createControlButton(const QString &name,
                                                  const QSize &size,
                                                  const QString &normalImage,
                                                  const QString &hoverImage,
                                                  const QString &toolTipKey)
{
    return createButton(name,
                        size,
                        QStringLiteral("QPushButton {image: url(':/icon/lu_images/%1');} "
                                       "QPushButton:hover{image: url(':/icon/lu_images/%2')} "
                                       "QToolTip{background-color:white;color:black;}")
                                .arg(normalImage, hoverImage),
                        toolTipKey);
}

QCheckBox *PagesControlBar::createControlCheckBox(const QString &name,
                                                  const QSize &size,
                                                  const QString &normalImage,
                                                  const QString &hoverImage,
                                                  const QString &tickedImage,
                                                  const QString &toolTipKey)
{
    auto *box = new QCheckBox(this);
    setUpControl(box,
                 name,
                 size,
                 QStringLiteral("QCheckBox {background-color: transparent; border: none; "
                                "}QCheckBox::indicator:unchecked {image: "
                                "url(':/icon/lu_images/%1.png'); "
                                "}QCheckBox::indicator:checked{image: "
                                "url(':/icon/lu_images/%2.png');}QCheckBox::indicator:unchecked:"
                                "hover {image: url(':/icon/lu_images/%3.png'); "
                                "}QToolTip{background-color:white;color:black;}")
                         .arg(normalImage, tickedImage, hoverImage),
                 toolTipKey);
    return box;
}

QLabel *PagesControlBar::createSeparatorLabel()
{
    auto *label = new QLabel(this);
    label->setFixedSize(1, 16);
    label->setStyleSheet(QStringLiteral("background-color: rgba(173, 180, 194, 120)"));
    return label;
}

void PagesControlBar::registerKey(QPushButton *button, const QKeySequence &key)
{
    static ShortcutClicker *clicker = nullptr;
    if (!clicker)
        clicker = new ShortcutClicker(qApp);
    QList<int> ids = button->property(kShortcutIds).value<QList<int>>();
    ids << button->grabShortcut(key, Qt::ApplicationShortcut);
    button->setProperty(kShortcutIds, QVariant::fromValue(ids));
    button->installEventFilter(clicker);
}

void PagesControlBar::updateBarWidth()
{
    int width = kPagesControlBarWidth;
    for (QWidget *control : {static_cast<QWidget *>(m_previewToggle),
                             static_cast<QWidget *>(m_notesToggle),
                             static_cast<QWidget *>(m_toggleSeparator)})
        if (control && !control->isHidden())
            width += control->width() + kLayoutSpacing;
    setFixedWidth(width);
    centreInParent();
}

void PagesControlBar::centreInParent()
{
    // The holder is as wide as the widest bar.
    if (const QWidget *holder = parentWidget())
        move((holder->width() - width()) / 2, (holder->height() - height()) / 2);
}

// ---- Adapter ----

void PagesControlBar::setSlideAdapter(SlideAdapter *adapter)
{
    if (m_slideAdapter && m_slideAdapter == adapter)
        return;
    SlideControlBar::setSlideAdapter(adapter);
    if (!adapter)
        return;
    connect(adapter,
            &SlideAdapter::signal_updateCurrentPage,
            this,
            &PagesControlBar::slot_updateCurrentPage,
            Qt::QueuedConnection);
    // Only the web courseware players say whether they have a slide sorter
    // and notes, each in its own class: joined by name.
    connectDeclaredSignal(adapter,
                          "signal_previewSupport()",
                          this,
                          "slot_previewSupport()",
                          Qt::QueuedConnection);
    connectDeclaredSignal(
            adapter, "signal_notesSupport()", this, "slot_notesSupport()", Qt::QueuedConnection);
    if (isVisible())
        connectAdapterNotes();
}

void PagesControlBar::connectAdapterNotes()
{
    if (m_slideAdapter && !m_notesUpdates)
        m_notesUpdates = connectDeclaredSignal(m_slideAdapter.data(),
                                               "signal_updateNotes(QString)",
                                               this,
                                               "slot_updateNotes(QString)",
                                               Qt::QueuedConnection);
}

void PagesControlBar::slideOpened(bool successed)
{
    qCInfo(lcPageBar) << "PagesControlBar::slideOpened:" << pagesControlBarYesNo(successed);
    opened(successed, m_slideAdapter ? m_slideAdapter->getPageCount() : 0);
}

void PagesControlBar::setPageCount(int count)
{
    // A page count is no page turn: the page shown stays and nothing is
    // announced, or the students would flash to page 1 before the page the
    // teacher stood on comes back.
    if (count == m_pageCount)
        return;
    m_pageCount = count;
    qCInfo(lcPageBar) << "-- page num:" << m_pageCount;
    if (m_pageCount <= 0) {
        detach();
        return;
    }
    updateSlidePageIndex(qBound(1, m_currentPage, m_pageCount), m_currentStep, false);
    attach();
    if (m_pageValidator)
        m_pageValidator->setRange(0, m_pageCount);
}

void PagesControlBar::opened(bool successed, int pageCount)
{
    m_currentPage = 0;
    m_currentStep = 0;
    m_pageCount = pageCount;
    qCInfo(lcPageBar) << "-- page num:" << m_pageCount;
    if (successed && m_pageCount > 0) {
        updateSlidePageIndex(1, 0, true);
        attach();
        if (m_pageValidator)
            m_pageValidator->setRange(0, m_pageCount);
    } else {
        detach();
    }
}

void PagesControlBar::slideWillEnd()
{
    qCInfo(lcPageBar) << "PagesControlBar::slideWillEnd";
}

// ---- The shown page ----

void PagesControlBar::updateSlidePageIndex(int pageIndex, int stepIndex, bool sync)
{
    auto *count = findChild<QPushButton *>(QStringLiteral("indexPage"));
    auto *edit = findChild<QLineEdit *>(QStringLiteral("pageEdit"));
    const int page = pageIndex < 2 ? 1 : qMin(pageIndex, m_pageCount);
    if (page == m_currentPage && stepIndex == m_currentStep && m_pageCount == 0) {
        qCInfo(lcPageBar) << "DocPT:PagesControlBar::updateSlidePageIndex:page not changed or "
                             "page num is:"
                          << m_pageCount;
        return;
    }
    m_currentPage = page;
    m_currentStep = stepIndex;
    if (m_pageCount > 0) {
        if (count)
            count->setText(QStringLiteral("%1").arg(m_pageCount));
        if (edit)
            edit->setText(QStringLiteral("%1").arg(page));
        qCInfo(lcPageBar) << "DocPT:PagesControlBar:updateSlidePageIndex:do update page display:"
                          << page;
    } else if (count) {
        count->setText(QStringLiteral("0"));
    }
    if (!sync)
        return;
    Q_EMIT signal_slidePageFlipped(m_containerId, page, stepIndex);
    Q_EMIT signal_slidePageChange();
    // The notes come back through signal_updateNotes.
    if (m_notesToggle && m_notesToggle->isVisible() && m_slideAdapter)
        m_slideAdapter->getSlideNotes();
    if (m_preview && m_preview->isVisible())
        m_preview->changPreviewPage(m_currentPage);
}

void PagesControlBar::ChangeSlidePageIndexByOther(int pageIndex, int stepIndex, bool sync)
{
    updateSlidePageIndex(pageIndex, stepIndex, sync);
}

void PagesControlBar::slot_updateCurrentPage(int pageIndex, int stepIndex)
{
    qCInfo(lcPageBar) << "DocPT:PagesControlBar::slot_updateCurrentPage 1 based pageindex:"
                      << pageIndex << stepIndex;
    if (pageIndex == m_currentPage && stepIndex == m_currentStep) {
        qCInfo(lcPageBar) << "DocPT:PagesControlBar::slot_updateCurrentPage:page not changed";
        return;
    }
    updateSlidePageIndex(pageIndex, stepIndex, true);
}

void PagesControlBar::updatePageEdit()
{
    const QString text = m_pageEdit->text();
    const int page = text.toInt();
    if (text.isEmpty() || page == m_currentPage)
        return;
    if (page == 0)
        m_currentPage = 0;
    if (m_slideAdapter)
        m_slideAdapter->toPage(page, 0);
    Q_EMIT signal_slidePageFlipped(m_containerId, page, 0);
}

// ---- Navigation ----

void PagesControlBar::takeFocusFromPageEdit()
{
    if (m_pageEdit)
        m_pageEdit->clearFocus();
}

void PagesControlBar::logAnswer(const char *operation, bool answer)
{
    qCInfo(lcPageBar).noquote()
            << QStringLiteral("PagesControlBar::%1:").arg(QLatin1String(operation))
            << pagesControlBarYesNo(answer);
}

void PagesControlBar::toFirstPage()
{
    takeFocusFromPageEdit();
    if (m_slideAdapter)
        logAnswer("toFirstPage", m_slideAdapter->toFirstPage());
}

void PagesControlBar::toPreviousPage()
{
    takeFocusFromPageEdit();
    if (m_slideAdapter)
        logAnswer("toPreviousPage", m_slideAdapter->toPreviousPage());
}

void PagesControlBar::toNextPage()
{
    takeFocusFromPageEdit();
    if (m_slideAdapter)
        logAnswer("toNextPage", m_slideAdapter->toNextPage());
}

void PagesControlBar::toLastPage()
{
    takeFocusFromPageEdit();
    if (m_slideAdapter)
        logAnswer("toLastPage", m_slideAdapter->toLastPage());
}

void PagesControlBar::toPage(int pageIndex, int stepIndex)
{
    if (m_slideAdapter)
        logAnswer("toPage", m_slideAdapter->toPage(pageIndex, stepIndex));
}

// ---- Slide sorter and notes ----

void PagesControlBar::slot_preview()
{
    takeFocusFromPageEdit();
    if (!m_slideAdapter || !m_preview)
        return;
    const int type = m_slideAdapter->getDocType();
    if (m_preview->isVisible()) {
        m_preview->closeCurrentUrl();
        m_preview->hide();
        m_preview->report(false, type);
        qCInfo(lcPageBar) << "PagesControlBar::slot_preview: close url";
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    const QString base
            = context ? context->getParameter(QStringLiteral("coursewarePreview")) : QString();
    const QString url = QStringLiteral("%1?currentUrl=%2&slidesCount=%3&currentPage=%4")
                                .arg(base,
                                     encodeUrl(m_slideAdapter->getOpenFinalDocUrl()),
                                     QString::number(m_pageCount),
                                     QString::number(m_currentPage));
    m_preview->openUrl(url);
    m_preview->show();
    m_preview->report(true, type);
    qCInfo(lcPageBar).noquote() << "PagesControlBar::slot_preview: open url" << url;
}

void PagesControlBar::slot_notes()
{
    takeFocusFromPageEdit();
    if (!m_slideAdapter || !m_notes)
        return;
    if (m_notes->isVisible()) {
        m_notes->hide();
        m_notes->report(false, 1);
        qCInfo(lcPageBar) << "PagesControlBar::slot_notes: close note";
        return;
    }
    const QString notes = m_slideAdapter->getSlideNotes();
    m_notes->setNotes(notes);
    m_notes->show();
    m_notes->report(true, 1);
    qCInfo(lcPageBar).noquote() << "PagesControlBar::slot_notes:" << notes;
}

void PagesControlBar::slot_updateNotes(const QString &notes)
{
    if (!isVisible() || !m_notes || !m_notes->isVisible())
        return;
    m_notes->setNotes(notes);
    qCInfo(lcPageBar).noquote() << "PagesControlBar::slot_updateNotes:" << notes;
}

void PagesControlBar::slot_updatePageIndex(int currentPage)
{
    if (isVisible() && currentPage != m_currentPage)
        toPage(currentPage, 0);
}

void PagesControlBar::slot_notifyPreviewHide()
{
    qCInfo(lcPageBar) << "slot_notifyPreviewHide";
    if (m_previewToggle) {
        m_previewToggle->setChecked(false);
        m_previewToggle->repaint();
    }
}

void PagesControlBar::slot_notifyNotesHide()
{
    qCInfo(lcPageBar) << "slot_notifyNotesHide";
    if (m_notesToggle) {
        m_notesToggle->setChecked(false);
        m_notesToggle->repaint();
    }
}

void PagesControlBar::slot_previewSupport()
{
    if (m_previewToggle)
        m_previewToggle->show();
    if (m_toggleSeparator)
        m_toggleSeparator->show();
    updateBarWidth();
}

void PagesControlBar::slot_notesSupport()
{
    if (m_notesToggle)
        m_notesToggle->show();
    if (m_toggleSeparator)
        m_toggleSeparator->show();
    updateBarWidth();
}

// ---- Attaching ----

void PagesControlBar::connectPreview()
{
    if (!m_preview)
        return;
    if (!m_previewPage)
        m_previewPage = connect(m_preview.data(),
                                &CefCoursewarePreviewFrame::signal_updatePageIndex,
                                this,
                                &PagesControlBar::slot_updatePageIndex);
    if (!m_previewHide)
        m_previewHide = connect(m_preview.data(),
                                &CefCoursewarePreviewFrame::signal_hide,
                                this,
                                &PagesControlBar::slot_notifyPreviewHide);
}

void PagesControlBar::connectNotes()
{
    if (m_notes && !m_notesHide)
        m_notesHide = connect(m_notes.data(),
                              &CoursewareNotesFrame::signal_hide,
                              this,
                              &PagesControlBar::slot_notifyNotesHide);
}

void PagesControlBar::attach()
{
    if (m_pageCount < 1 || !m_showAllowed) {
        detach();
        return;
    }
    centreInParent();
    show();
    connectAdapterNotes();
    connectPreview();
    connectNotes();
}

void PagesControlBar::detach()
{
    hide();
    for (QMetaObject::Connection *connection :
         {&m_notesUpdates, &m_previewPage, &m_previewHide, &m_notesHide}) {
        disconnect(*connection);
        *connection = {};
    }
    if (m_preview && m_preview->isVisible()) {
        m_preview->hide();
        m_preview->closeCurrentUrl();
    }
    if (m_notes && m_notes->isVisible())
        m_notes->hide();
    for (QCheckBox *toggle : {m_previewToggle, m_notesToggle})
        if (toggle)
            toggle->setChecked(false);
}

void PagesControlBar::setCoursewarePreview(CefCoursewarePreviewFrame *preview)
{
    if (preview != m_preview) {
        disconnect(std::exchange(m_previewPage, {}));
        disconnect(std::exchange(m_previewHide, {}));
    }
    m_preview = preview;
    if (isVisible())
        connectPreview();
}

void PagesControlBar::setCoursewareNotes(CoursewareNotesFrame *notes)
{
    if (notes != m_notes)
        disconnect(std::exchange(m_notesHide, {}));
    m_notes = notes;
    if (isVisible())
        connectNotes();
}

// ---- Timer ----

void PagesControlBar::startTimer()
{
    m_timerEnabled = true;
    m_timer->start(kStartTimerMs);
}

void PagesControlBar::runTimer()
{
    if (m_timerEnabled)
        m_timer->start(kRunTimerMs);
}

void PagesControlBar::killTimer()
{
    m_timerEnabled = false;
    m_timer->stop();
}

void PagesControlBar::StopTimer()
{
    m_timer->stop();
}

void PagesControlBar::slot_timeout()
{
    StopTimer();
}
