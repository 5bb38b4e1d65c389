#include "view/exploreframe/smallclassdockexploreframe.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/credentialmask.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/framebase.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"
#include "view/common/uisettings.h"
#include "view/dialog/student_group_dialog.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/popup/saveblackboradpopview.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

bool SmallClassDockExploreFrame::expend = false;

namespace {

Q_LOGGING_CATEGORY(lcDockFrame, "classdesk.view.dockexploreframe")

// The handle (12) and a button's icon column (10 + 24 + 10).
constexpr int kDefaultWidth = 56;
// A button's text (65, 85 in English) and the handle: the expanded width.
constexpr int kExpandedExtra = 65;
constexpr int kEnglishExtra = 20;
constexpr int kHandleWidth = 12;
constexpr int kHandleHeight = 59;
constexpr int kDockButtonWidth = 109;
constexpr int kDockButtonHeight = 32;
constexpr int kSeparatorCollapsedWidth = 24;
constexpr int kSeparatorExpandedWidth = 89;
constexpr int kSlideMs = 200;
// The grouping window: its size, and its right edge 12 px left of the button.
constexpr int kGroupDialogWidth = 890;
constexpr int kGroupDialogHeight = 590;
constexpr int kGroupDialogLeftOfButton = 902;
// The tool-case menu: left of its button, moved 5 left and 45 up.
constexpr int kToolCaseDx = -5;
constexpr int kToolCaseDy = -45;

const char kExpendStyle[]
        = "QPushButton{border-image:url(:/icon/images/toolbar/expend.png);}"
          "QPushButton:hover{border-image:url(:/icon/images/toolbar/expend_hover.png);}"
          "QPushButton:pressed{border-image:url(://icon/images/toolbar/expend_pressed.png);}";
const char kCollapseStyle[]
        = "QPushButton{border-image:url(:/icon/images/toolbar/collapse.png);}"
          "QPushButton:hover{border-image:url(:/icon/images/toolbar/collapse_hover.png);}"
          "QPushButton:pressed{border-image:url(://icon/images/toolbar/collapse_pressed.png);}";

constexpr int kDockIconSize = 24;
constexpr int kDockTextWidth = 65;
constexpr int kEnglishTextWidth = 85;
constexpr int kMarkSize = 8;

const char kDockTextStyle[] = "color: rgb(224, 225, 236)";
const char kHighlightedTextStyle[] = "color: rgb(255, 255, 255)";

bool isEnglish()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->getLanguage() == QLatin1String("en");
}

// The English texts are 20 px wider.
int byLanguage(int width)
{
    return width + (isEnglish() ? kEnglishExtra : 0);
}

void reportMetric(const char *event)
{
    MetricpostManager::instance()->metricpost(QLatin1String(event));
}

} // namespace

SmallClassDockExploreFrame::SmallClassDockExploreFrame(QWidget *parent)
    : FloatExploreFrame(parent)
{}

SmallClassDockExploreFrame::~SmallClassDockExploreFrame()
{
    if (m_slide)
        m_slide->stop();
    m_studentGroupDialog.clear();
}

void SmallClassDockExploreFrame::setup()
{
    FloatExploreFrame::setup();
    setAttribute(Qt::WA_NativeWindow);
    // Collapsed: the container at the bar's right edge.
    if (m_container)
        m_container->setGeometry(getMaxWidth() - getDefaultWidth(), 0, getDefaultWidth(), height());
    setFixedWidth(getMaxWidth());
    if (!m_slide && m_container) {
        m_slide = new QPropertyAnimation(m_container, "geometry", this);
        connect(m_slide,
                &QPropertyAnimation::finished,
                this,
                &SmallClassDockExploreFrame::slot_expendBarFinished);
    }
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void SmallClassDockExploreFrame::reset()
{
    FloatExploreFrame::reset();
}

StudentGroupDialog *SmallClassDockExploreFrame::studentGroupDialog() const
{
    return m_studentGroupDialog;
}

int SmallClassDockExploreFrame::getDefaultWidth()
{
    return kDefaultWidth;
}

int SmallClassDockExploreFrame::getMaxWidth() const
{
    return byLanguage(kDefaultWidth + kExpandedExtra);
}

bool SmallClassDockExploreFrame::isExpend() const
{
    return m_container && m_container->width() > kDefaultWidth;
}

void SmallClassDockExploreFrame::expendSeparatorLabel(bool expanded)
{
    auto *separator = findChild<QLabel *>(QStringLiteral("separatorLabel"));
    if (!separator)
        return;
    separator->setFixedSize(
            expanded ? byLanguage(kSeparatorExpandedWidth) : kSeparatorCollapsedWidth, 1);
}

SmallClassDockExploreFrameButton *SmallClassDockExploreFrame::createControlButton(
        const QString &name, const QString &icon, const QString &textKey, bool checkable)
{
    auto *button = new SmallClassDockExploreFrameButton(nullptr);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(byLanguage(kDockButtonWidth), kDockButtonHeight);
    const QString text = UISettings::soleInstance()->getString(textKey, QString());
    button->setToolTip(text);
    button->setCheckable(checkable);
    button->setImage(QStringLiteral(":/icon/images/%1.png").arg(icon),
                     QStringLiteral(":/icon/images/%1_hover.png").arg(icon));
    button->setText(text);
    return button;
}

QFrame *SmallClassDockExploreFrame::setupControlBar()
{
    auto *outer = new QFrame;
    auto *outerLayout = new QHBoxLayout(outer);
    outerLayout->setSpacing(0);
    outerLayout->setContentsMargins(0, 0, 0, 0);

    auto *handle = new QFrame;
    handle->setFixedSize(kHandleWidth, kHandleHeight);
    handle->setStyleSheet(QStringLiteral("QFrame {background-color: rgba(69,73,97,1%);}"));
    auto *handleButton = new QPushButton(handle);
    handleButton->setFixedSize(kHandleWidth, kHandleHeight);
    handleButton->setStyleSheet(QLatin1String(kExpendStyle));
    connect(handleButton,
            &QPushButton::clicked,
            this,
            &SmallClassDockExploreFrame::slot_expendBtnClicked);

    auto *bar = new QFrame(outer);
    bar->setObjectName(QStringLiteral("controlBar"));
    bar->setFixedWidth(byLanguage(kDockButtonWidth));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setVisible(true);
    bar->setStyleSheet(QStringLiteral("#controlBar {background-color: rgba(69,73,97,90%);"
                                      "border-top-left-radius:10px;"
                                      "border-bottom-left-radius:10px;}"));
    auto *column = new QVBoxLayout(bar);
    column->setSpacing(10);
    column->setContentsMargins(0, 10, 0, 10);

    const User *user = appcontext::currentUser();
    if (user && user->isTeacher()) {
        const auto add = [this, column](const char *name,
                                        const char *icon,
                                        const char *textKey,
                                        bool checkable) {
            SmallClassDockExploreFrameButton *button = createControlButton(
                    QLatin1String(name), QLatin1String(icon), QLatin1String(textKey), checkable);
            column->addWidget(button, 0, Qt::AlignHCenter | Qt::AlignVCenter);
            return button;
        };
        connect(add("cloudboxButton", "icon_lu_cloudbox", "openPPT", false),
                &QToolButton::clicked,
                this,
                [this](bool) { toggleCloudbox(); });
        connect(add("noteBoardButton", "icon_lu_noteBoard", "noteBoard", false),
                &QToolButton::clicked,
                this,
                [this](bool) { slot_openNoteBoard(); });
        connect(add("shareScreenButton", "share_screen_ico", "shareScreen", false),
                &QToolButton::clicked,
                this,
                [this](bool) { onShareScreen(); });
        connect(add("saveblackboard", "save_blackboard", "saveBlackBoardTip", true),
                &QToolButton::clicked,
                this,
                &SmallClassDockExploreFrame::slot_saveBlackBoardClicked);
        const ClassEntry *entry = appcontext::currentClass();
        if (entry && !entry->sameCity && !entry->isLiteWeightClassEntry())
            connect(add("studentGroupButton", "icon_lu_student_group", "StudentList", false),
                    &QToolButton::clicked,
                    this,
                    [this](bool) { slot_studentGroupBtnClicked(); });

        auto *separatorRow = new QHBoxLayout;
        separatorRow->setContentsMargins(10, 0, 10, 0);
        auto *separator = new QLabel;
        separator->setObjectName(QStringLiteral("separatorLabel"));
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        separator->setFixedSize(kSeparatorCollapsedWidth, 1);
        separator->setStyleSheet(
                QStringLiteral("#separatorLabel{background-color: rgba(255,255,255,15%);}"));
        separatorRow->addWidget(separator, 0, Qt::AlignLeft | Qt::AlignVCenter);
        column->addLayout(separatorRow);

        SmallClassDockExploreFrameButton *toolCase
                = add("toolcase", "toolsetsubbtn/toolset_btn", "toolcase", true);
        connect(toolCase,
                &QToolButton::clicked,
                this,
                &SmallClassDockExploreFrame::slot_clickToolCaseBtn);
        toolCase->hide();
        toolCase->setChecked(false);
    }
    // A bar without buttons (a student's) shows nothing, not even its handle.
    if (column->count() == 0) {
        handle->hide();
        bar->hide();
    }
    outerLayout->addWidget(handle);
    outerLayout->addWidget(bar);
    return outer;
}

SmallClassDockExploreFrameButton *SmallClassDockExploreFrame::toolCaseButton() const
{
    return findChild<SmallClassDockExploreFrameButton *>(QStringLiteral("toolcase"));
}

void SmallClassDockExploreFrame::slideTo(int width)
{
    const QRect from = m_container->geometry();
    m_slide->setDuration(kSlideMs);
    m_slide->setStartValue(from);
    // The right edge stays where it is.
    m_slide->setEndValue(QRect(from.x() + from.width() - width, from.y(), width, from.height()));
    m_slide->start();
}

void SmallClassDockExploreFrame::slot_expendBar()
{
    if (m_slide && m_slide->state() == QAbstractAnimation::Running)
        m_slide->stop();
    if (isExpend())
        return;
    if (m_slide && m_container)
        slideTo(getMaxWidth());
    if (m_controlBar)
        m_controlBar->setEnabled(false);
    reportMetric("PCLeftToolShow");
}

void SmallClassDockExploreFrame::slot_collapseBar()
{
    // The bar stays open under its open pop-ups.
    if (m_menuOpen || (m_saveBoardPop && m_saveBoardPop->isVisible()))
        return;
    if (m_slide && m_slide->state() == QAbstractAnimation::Running)
        m_slide->stop();
    if (!m_container || getDefaultWidth() >= m_container->width())
        return;
    if (m_slide)
        slideTo(getDefaultWidth());
    if (m_controlBar)
        m_controlBar->setEnabled(false);
    reportMetric("PCLeftToolHide");
}

void SmallClassDockExploreFrame::slot_expendBarFinished()
{
    const bool expanded = isExpend();
    if (m_controlBar)
        m_controlBar->setEnabled(true);
    expendSeparatorLabel(expanded);
    expend = expanded;
}

void SmallClassDockExploreFrame::slot_expendBtnClicked()
{
    auto *handle = qobject_cast<QPushButton *>(sender());
    if (!handle)
        return;
    // The handle shows what a click does next, whether the slide started or not.
    if (isExpend()) {
        slot_collapseBar();
        handle->setStyleSheet(QLatin1String(kExpendStyle));
    } else {
        slot_expendBar();
        handle->setStyleSheet(QLatin1String(kCollapseStyle));
    }
}

void SmallClassDockExploreFrame::classStatusUpdated(const ClassEntry *classEntry)
{
    FloatExploreFrame::classStatusUpdated(classEntry);
    if (!classEntry)
        return;
    const int status = classEntry->status;
    if (SmallClassDockExploreFrameButton *toolCase = toolCaseButton()) {
        const ClientContext *context = ClientContext::clientContext;
        const bool gathering
                = context
                  && context->getParameter(QStringLiteral("gatherEnable")) == QLatin1String("1");
        toolCase->setVisible(status == 2 || (status == 1 && gathering));
        if (auto *separator = findChild<QLabel *>(QStringLiteral("separatorLabel")))
            separator->setVisible(toolCase->isVisibleTo(this));
        if (status == 2 && StateLocalSaver::getGuideVisible() == QLatin1String("1")
            && !g_is_lightweight) {
            toolCase->setMarkLabelPosition(SmallClassDockExploreFrameButton::MarkOnIcon);
            toolCase->setMarkLabelVisible(true);
        }
    }
    if (auto *noteBoard = findChild<QToolButton *>(QStringLiteral("noteBoardButton")))
        noteBoard->setVisible(status == 1 || status == 2);
    if (status != 3)
        return;
    if (m_studentGroupDialog) {
        m_studentGroupDialog->hide();
        m_studentGroupDialog->deleteLater();
        m_studentGroupDialog.clear();
    }
    QMap<QString, QString> properties{
            {QStringLiteral("tool_status"), QLatin1String(isExpend() ? "show" : "hide")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PCLeftToolStatus"), properties);
    hide();
}

void SmallClassDockExploreFrame::slot_clickToolCaseBtn()
{
    // A click while the menu is open only ends it.
    if (!menuClickOpens(QStringLiteral("toolcase")))
        return;
    auto *menu = new ToolCasePopUp(roomaccess::mainWindow());
    m_toolCasePop = menu;
    connect(menu,
            &BasePopupView::signal_popClose,
            this,
            &SmallClassDockExploreFrame::slot_toolCaseHidden,
            Qt::QueuedConnection);
    menu->setup();
    SmallClassDockExploreFrameButton *anchor = toolCaseButton();
    if (anchor && anchor->isMarkLabelVisible())
        menu->setMarkLabelVisible(ToolName::exercises, true);
    menu->showPopUp(anchor, ePopUpLeft, kToolCaseDx, kToolCaseDy);
    m_menuOpen = true;
}

void SmallClassDockExploreFrame::slot_toolCaseHidden()
{
    if (SmallClassDockExploreFrameButton *toolCase = toolCaseButton()) {
        toolCase->setChecked(false);
        // The exercises item was opened: the guide is done.
        if (toolCase->isMarkLabelVisible()
            && StateLocalSaver::getGuideVisible() == QLatin1String("0"))
            toolCase->setMarkLabelVisible(false);
    }
    m_menuOpen = false;
}

void SmallClassDockExploreFrame::slot_saveBlackBoardClicked()
{
    slot_saveSingleBlackBoard();
    if (m_saveBoardPop)
        connect(m_saveBoardPop.data(),
                &SaveBlackboradPopView::signal_hide,
                this,
                &SmallClassDockExploreFrame::slot_saveBoardHidden,
                Qt::UniqueConnection);
}

void SmallClassDockExploreFrame::slot_saveBoardHidden()
{
    if (auto *button = findChild<QToolButton *>(QStringLiteral("saveblackboard")))
        button->setChecked(false);
}

void SmallClassDockExploreFrame::slot_openNoteBoard()
{
    Q_EMIT NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("89"),
                           QStringLiteral("PC_writingboard_Click"),
                           {},
                           QStringLiteral("PC_writingboard_Click"),
                           0);
    reportMetric("PC_Board_Click");
}

QString SmallClassDockExploreFrame::studentGroupUrl()
{
    const ClassEntry *entry = appcontext::currentClass();
    const User *user = appcontext::currentUser();
    // Every value is encoded, so that none can change the query.
    return HostUrlCenter::instance()->getCurSelectHostUrl(QStringLiteral("startPageUrl"))
           + QLatin1String(isEnglish() ? "en/" : "")
           + QStringLiteral("group/list?lessonId=%1&token=%2")
                     .arg(encodeUrl(entry ? entry->getClassId() : QString()),
                          encodeUrl(user ? user->token : QString()));
}

void SmallClassDockExploreFrame::slot_studentGroupBtnClicked()
{
    qCInfo(lcDockFrame) << "SmallClassDockExploreFrame::slot_studentGroupBtnClicked";
    if (m_studentGroupDialog && m_studentGroupDialog->isVisible()) {
        m_studentGroupDialog->activateWindow();
        return;
    }
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("72"),
                           QStringLiteral("Studentlist_click"),
                           {},
                           QStringLiteral("Studentlist_click"),
                           0);
    reportMetric("PC_Studentlist_Click");
    const QString url = studentGroupUrl();
    if (roomaccess::isMinimized())
        roomaccess::restoreMainWindow();
    // A hidden window left over is replaced.
    if (m_studentGroupDialog)
        m_studentGroupDialog->deleteLater();
    auto *dialog = new StudentGroupDialog(roomaccess::transparentLayer(), false);
    m_studentGroupDialog = dialog;
    dialog->setObjectName(QStringLiteral("studentGroupDialog"));
    dialog->setFixedSize(kGroupDialogWidth, kGroupDialogHeight);

    const QWidget *button = findChild<QWidget *>(QStringLiteral("studentGroupButton"));
    const QPoint buttonAt = button ? button->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    const QWidget *page = roomaccess::classRoomPage();
    const QPoint pageAt = page ? page->mapToGlobal(QPoint(0, 0)) : QPoint();
    const int pageHeight = page ? page->height() : dialog->height();
    qCInfo(lcDockFrame).noquote() << "SmallClassDockExploreFrame::slot_studentGroupBtnClicked:url:"
                                             + maskCredentialsInText(url);
    UiHelper::moveToGlobal(dialog,
                           QPoint(buttonAt.x() - kGroupDialogLeftOfButton,
                                  pageAt.y() + ((pageHeight - dialog->height()) >> 1)));
    dialog->run(url, QStringLiteral("groupUrl"));
}

namespace {

/*
 * The tool button as assistive tools see it: a button that does its tool
 * when pressed, named by its text, and telling whether it stays checked. Qt
 * tells a checkable tool button as a check box, whose one action toggles it
 * without the click that starts the tool.
 */
class DockButtonAccessible : public QAccessibleWidget
{
public:
    explicit DockButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && button()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *dockButtonAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("SmallClassDockExploreFrameButton") && object->isWidgetType())
        return new DockButtonAccessible(static_cast<QAbstractButton *>(object));
    return nullptr;
}

} // namespace

SmallClassDockExploreFrameButton::SmallClassDockExploreFrameButton(QWidget *parent)
    : QToolButton(parent)
{
    static const bool accessibleAsButton = [] {
        QAccessible::installFactory(dockButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessibleAsButton)
    auto *mainLayout = new QHBoxLayout;
    mainLayout->setSpacing(10);
    mainLayout->setContentsMargins(10, 0, 10, 0);

    m_markLabel = new QLabel(this);
    m_markLabel->setObjectName(QStringLiteral("markLabel"));
    m_markLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_markLabel->setAttribute(Qt::WA_TranslucentBackground, false);
    m_markLabel->setFixedSize(kMarkSize, kMarkSize);
    m_markLabel->setStyleSheet(QStringLiteral("#markLabel{border-radius:4px; background-color: "
                                              "#ff4d44;padding-left:2px;padding-right:2px;}"));
    m_markLabel->setAlignment(Qt::AlignCenter);
    m_markLabel->hide();

    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(kDockIconSize, kDockIconSize);
    m_textLabel = new QLabel(this);
    m_textLabel->setFixedSize(isEnglish() ? kEnglishTextWidth : kDockTextWidth, kDockIconSize);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textLabel->setStyleSheet(QLatin1String(kDockTextStyle));
    mainLayout->addWidget(m_iconLabel);
    mainLayout->addWidget(m_textLabel);
    setLayout(mainLayout);

    setStyleSheet(QStringLiteral(
            "QToolButton:hover{background-color: rgba(40,42,51,40%);}QToolButton "
            "{background-color:transparent; border:none;}QToolButton:checked{background-color: "
            "rgba(40,42,51,85%);}QToolButton:pressed{background-color: rgba(40,42,51,85%);}"));
}

void SmallClassDockExploreFrameButton::setImage(const QString &normal, const QString &hover)
{
    m_normalImage = normal;
    m_hoverImage = hover;
    showImage(m_normalImage);
}

void SmallClassDockExploreFrameButton::setText(const QString &text)
{
    m_textLabel->setText(text);
    // The text is a label of its own, which a screen reader reads as mere
    // text beside a button without a name: the button takes it as its name.
    setAccessibleName(text);
    // The width the language gives, or the text's own when it needs more:
    // a longer text would be cut off ("Random Ca").
    const int width = isEnglish() ? kEnglishTextWidth : kDockTextWidth;
    m_textLabel->setFixedWidth(qMax(width, m_textLabel->sizeHint().width()));
}

void SmallClassDockExploreFrameButton::showText(bool show)
{
    m_textLabel->setVisible(show);
}

void SmallClassDockExploreFrameButton::setMarkLabelPosition(MarkLabelPosition position)
{
    QLabel *holder = position == MarkOnIcon ? m_iconLabel : m_textLabel;
    if (m_markLayout && m_markLayout->parentWidget() == holder)
        return;
    // A layout stays on the widget it was installed on: the mark moves into
    // a new one on its new holder. Until the first call the mark has none.
    // Moving to a new parent hides a widget: the mark keeps its state.
    const bool shown = isMarkLabelVisible();
    delete m_markLayout;
    m_markLayout = makeMarkLayout();
    holder->setLayout(m_markLayout);
    m_markLabel->setVisible(shown);
}

void SmallClassDockExploreFrameButton::setMarkLabelVisible(bool visible)
{
    m_markLabel->setVisible(visible);
}

bool SmallClassDockExploreFrameButton::isMarkLabelVisible() const
{
    return m_markLabel->isVisibleTo(const_cast<SmallClassDockExploreFrameButton *>(this));
}

void SmallClassDockExploreFrameButton::setChecked(bool checked)
{
    if (!checked) {
        showImage(m_normalImage);
        setTextHighlighted(false);
    }
    QToolButton::setChecked(checked);
}

bool SmallClassDockExploreFrameButton::event(QEvent *event)
{
    auto *frame = qobject_cast<FrameBase *>(parentWidget());
    switch (event->type()) {
    case QEvent::HoverLeave:
        if (!isChecked()) {
            showImage(m_normalImage);
            setTextHighlighted(false);
        }
        if (frame)
            frame->hoverLeave(event);
        break;
    case QEvent::HoverEnter:
        showImage(m_hoverImage);
        setTextHighlighted(true);
        if (frame)
            frame->hoverEnter(event);
        break;
    case QEvent::ToolTip:
        if (SmallClassDockExploreFrame::expend) {
            QToolTip::showText(QPoint(), QString());
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

QHBoxLayout *SmallClassDockExploreFrameButton::makeMarkLayout() const
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_markLabel, 0, Qt::AlignRight | Qt::AlignTop);
    return layout;
}

void SmallClassDockExploreFrameButton::showImage(const QString &path)
{
    const QPixmap image(path);
    // A missing image leaves the icon empty.
    m_iconLabel->setPixmap(image.isNull() ? image
                                          : image.scaled(m_iconLabel->size(),
                                                         Qt::KeepAspectRatio,
                                                         Qt::FastTransformation));
}

void SmallClassDockExploreFrameButton::setTextHighlighted(bool highlighted)
{
    m_textLabel->setStyleSheet(QLatin1String(highlighted ? kHighlightedTextStyle : kDockTextStyle));
}
