#include "luclassboardheaderbar.h"

#include "classstatusframe.h"
#include "clientcontext.h"
#include "closeconfirmview.h"
#include "controller/classcontroller.h"
#include "controller/commandcontroller.h"
#include "headviewcontext.h"
#include "luclassboardactionframe.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/clickableqlabel.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/popup/luclassinfopopupview.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcHeaderBar, "classdesk.view.headerbar")

namespace {

using namespace headview;

// The board's answer when the teacher declined to end the class.
constexpr int kEndDeclined = 4;
// Ending is offered from this many seconds before the class's end time.
constexpr int kEndOfferSeconds = 300;

void disableCommands()
{
    if (ClassController *controller = classController())
        controller->getCommandController()->enable(false);
}

void luClassBoardHeaderBarMetricpost(const char *event)
{
    MetricpostManager::instance()->metricpost(QLatin1String(event));
}

QString statusTextKey(int status)
{
    switch (status) {
    case kClassOngoing:
        return QStringLiteral("classongoing");
    case kClassFinished:
        return QStringLiteral("classfinished");
    case kClassExpired:
        return QStringLiteral("classexpire");
    default:
        return QStringLiteral("classwaiting");
    }
}

} // namespace

LuClassBoardHeaderBar::LuClassBoardHeaderBar(QWidget *parent)
    : ClassBoardHeaderBar(parent)
{
    // Queued: the menu comes back after the board has handled its answer.
    connect(this,
            &LuClassBoardHeaderBar::signal_showCloseConfirmViewFromEndClassView,
            this,
            &LuClassBoardHeaderBar::slot_showCloseConfirmViewFromEndClassView,
            Qt::QueuedConnection);
}

void LuClassBoardHeaderBar::setup()
{
    setObjectName(QStringLiteral("luClassBoardHeaderBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(UISettings::soleInstance()->getBackground(QStringLiteral("headerBarFrame")));
    setFixedHeight(44);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row);
    m_actionFrame = new LuClassBoardActionFrame(this);
    m_actionFrame->setup();

    row->addSpacing(10);
    m_courseInfoButton = m_actionFrame->createActionButton(
            QStringLiteral("courseInfoButton"),
            QString(),
            QStringLiteral("icon_lu_courseinfo"),
            QStringLiteral("icon_lu_courseinfo_hover"),
            QStringLiteral("headerbar/icon_lu_courseinfo_press"));
    m_courseInfoButton->setFocusPolicy(Qt::NoFocus);
    m_courseInfoButton->setAttribute(Qt::WA_Hover);
    m_courseInfoButton->installEventFilter(this);
    row->addWidget(m_courseInfoButton);
    row->addSpacing(6);

    m_classNameLabel = new ClickableQLabel(this);
    m_classNameLabel->setObjectName(QStringLiteral("classNameLabel"));
    // Titles come from the class record: never read as markup.
    m_classNameLabel->setTextFormat(Qt::PlainText);
    m_classNameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const QString title = text(QStringLiteral("maintitle"));
    m_classNameLabel->setFixedWidth(m_classNameLabel->fontMetrics().horizontalAdvance(title));
    m_classNameLabel->setText(title);
    m_classNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_classNameLabel->setStyleSheet(
            QStringLiteral("QLabel{color:rgba(255, 255, 255, 50%);font-size:14px;} "
                           "QToolTip{background-color:white;color:black;}"));
    m_classNameLabel->setToolTip(text(QStringLiteral("clickToCopyCourseID")));
    row->addWidget(m_classNameLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_statusFrame = new ClassStatusFrame(this);
    m_statusFrame->setObjectName(QStringLiteral("classStatusFrameInHeaderBar"));
    m_statusFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_statusFrame->RecordVisible(false);
    row->addWidget(m_statusFrame, 0, Qt::AlignVCenter);
    row->addSpacing(20);

    const User *user = currentUser();
    if (user && user->isTeacher()) {
        m_startContainer = new QFrame();
        m_startContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *startRow = new QHBoxLayout(m_startContainer);
        startRow->setContentsMargins(0, 0, 0, 0);
        startRow->setSpacing(0);
        m_startButton = new QPushButton(text(QStringLiteral("startClass")));
        m_startButton->setObjectName(QStringLiteral("startButton"));
        m_startButton->setFocusPolicy(Qt::NoFocus);
        m_startButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_startButton->setFixedSize(70, 28);
        SetClassBtnSheet(true);
        startRow->addWidget(m_startButton, 0, Qt::AlignVCenter);
        startRow->addSpacing(10);
        row->addWidget(m_startContainer, 0, Qt::AlignVCenter);
        connect(m_startButton, &QPushButton::clicked, this, &LuClassBoardHeaderBar::toggleClass);
    }
    row->addSpacing(20);
    row->addWidget(m_actionFrame);

    QToolButton *minimize
            = m_actionFrame->createActionButton(QStringLiteral("minimizeButton"),
                                                QStringLiteral("minimize"),
                                                QStringLiteral("icon_lu_minimize"),
                                                QStringLiteral("icon_lu_minimize_hover"),
                                                QStringLiteral("headerbar/icon_lu_minimize_press"));
    minimize->setFocusPolicy(Qt::NoFocus);
    row->addWidget(minimize);
    row->addSpacing(20);
    QToolButton *exit = m_actionFrame->createActionButton(
            QStringLiteral("exitClassRoomButton"),
            QStringLiteral("exitClassRoom"),
            QStringLiteral("icon_lu_exit_classroom"),
            QStringLiteral("icon_lu_exit_classroom_hover"),
            QStringLiteral("headerbar/icon_lu_exit_classroom_press"));
    exit->setFocusPolicy(Qt::NoFocus);
    row->addWidget(exit);
    row->addSpacing(13);

    connect(minimize, &QToolButton::clicked, this, &ClassBoardHeaderBar::slot_minimumSize);
    connect(exit, &QToolButton::clicked, this, &LuClassBoardHeaderBar::exitClassRoom);
    connect(m_classNameLabel,
            &ClickableQLabel::clicked,
            this,
            &LuClassBoardHeaderBar::slot_classNameLabelClicked);
    NotificationCenter *center = NotificationCenter::instance();
    connect(center,
            &NotificationCenter::signal_toggleClassResult,
            this,
            &LuClassBoardHeaderBar::updateStartButtonStatus);
    connect(center, &NotificationCenter::signal_CenterClassBtnClicked, this, [this] {
        toggleClassFrom(true);
    });
    followCommandSwitch(this);
}

ClassBoardActionFrame *LuClassBoardHeaderBar::getActionFrame() const
{
    return m_actionFrame;
}

QWidget *LuClassBoardHeaderBar::getNetworButton() const
{
    return m_actionFrame ? m_actionFrame->getNetworkButton() : nullptr;
}

QPoint LuClassBoardHeaderBar::GetStartBtnPoint() const
{
    return m_startButton ? m_startButton->mapToGlobal(m_startButton->pos()) : QPoint();
}

void LuClassBoardHeaderBar::reset()
{
    if (m_statusFrame) {
        m_statusFrame->reset();
        m_statusFrame->RecordVisible(false);
    }
    if (m_startButton) {
        m_startButton->setText(text(QStringLiteral("startClass")));
        m_startButton->setEnabled(false);
        SetClassBtnSheet(true);
    }
    if (m_classInfoPopup)
        m_classInfoPopup->close();
}

// Class title, status and clock.

void LuClassBoardHeaderBar::setCurrentClass(const ClassEntry *entry)
{
    if (!m_classNameLabel)
        return;
    if (!entry) {
        m_classId.clear();
        m_classNameLabel->clear();
        return;
    }
    m_classId = entry->id;
    const ClientContext *ctx = ClientContext::clientContext;
    const int limit = ctx && ctx->getLanguage() == QLatin1String("en") ? 50 : 22;
    QString title = entry->title;
    if (title.length() > limit)
        title = title.left(limit) + QLatin1String("...");
    const QString label = title + QLatin1String(" (ID: ") + entry->id + QLatin1String(") ");
    m_classNameLabel->setFixedWidth(m_classNameLabel->fontMetrics().horizontalAdvance(label));
    m_classNameLabel->setText(label);
    logStatus(entry);
}

void LuClassBoardHeaderBar::logStatus(const ClassEntry *entry) const
{
    qCInfo(lcHeaderBar).noquote() << QStringLiteral("LuClassBoardHeaderBar::updateClassStateLabel:")
                                             + text(statusTextKey(entry ? entry->status : 0));
}

void LuClassBoardHeaderBar::classStatusUpdated(const ClassEntry *entry)
{
    if (m_statusFrame) {
        m_statusFrame->classStatusUpdated(entry);
        if (entry && entry->status == kClassOngoing)
            m_statusFrame->classStart(entry);
    }
    logStatus(entry);
    updateStartButtonStatus(entry, 0);
}

void LuClassBoardHeaderBar::classStart(const ClassEntry *entry)
{
    if (m_statusFrame)
        m_statusFrame->classStart(entry);
    logStatus(entry);
    updateStartButtonStatus(entry, 0);
}

void LuClassBoardHeaderBar::classEnd(const ClassEntry *entry)
{
    if (m_statusFrame)
        m_statusFrame->classEnd(entry);
    logStatus(entry);
    updateStartButtonStatus(entry, 0);
    if (m_statusFrame)
        m_statusFrame->RecordVisible(false);
}

void LuClassBoardHeaderBar::updateRecordStatus(bool recording)
{
    if (!m_statusFrame)
        return;
    if (recording)
        m_statusFrame->RecordStart();
    else
        m_statusFrame->RecordStop();
}

void LuClassBoardHeaderBar::slot_classNameLabelClicked()
{
    QGuiApplication::clipboard()->setText(m_classId);
    makeToast(ToastTip_Auto, QStringLiteral("copy"), 5000);
}

// Start and end of the class.

void LuClassBoardHeaderBar::SetClassBtnSheet(bool bStartClass)
{
    if (!m_startButton)
        return;
    m_startButton->setStyleSheet(
            bStartClass ? QStringLiteral(
                    "QPushButton{background-color: rgba(82,128,251,1);border-radius:"
                    "14px;color:white;font-size:14px;}QPushButton:hover{background-"
                    "color: rgba(109,149,255,1);}QPushButton:pressed{background-"
                    "color: rgba(70,109,214,1);}QPushButton:disabled{background-"
                    "color: rgba(82,128,251,0.5);}")
                        : QStringLiteral(
                                "QPushButton{background-color: rgba(87,93,123,1);border-radius:"
                                "14px;color:white;font-size:14px;}QPushButton:hover{background-"
                                "color: rgba(100,107,141,1);}QPushButton:pressed{background-"
                                "color: rgba(76,81,107,1);}QPushButton:disabled{background-"
                                "color: rgba(87,93,123,0.5);}"));
}

void LuClassBoardHeaderBar::updateStartButtonStatus(const ClassEntry *classEntry, int result)
{
    if (!m_startButton)
        return;
    const int status = classEntry ? classEntry->status : 0;
    m_startButton->setEnabled(true);
    m_startContainer->show();
    switch (status) {
    case kClassWaiting:
        m_startButton->setText(text(QStringLiteral("startClass")));
        SetClassBtnSheet(true);
        break;
    case kClassOngoing:
        m_startButton->setText(text(QStringLiteral("endClass")));
        SetClassBtnSheet(false);
        if (result == kEndDeclined && m_endClassFromMenu)
            emit signal_showCloseConfirmViewFromEndClassView();
        break;
    case kClassFinished:
        m_startButton->setText(text(QStringLiteral("endClass")));
        SetClassBtnSheet(false);
        m_startContainer->hide();
        break;
    default:
        m_startContainer->hide();
        break;
    }
}

void LuClassBoardHeaderBar::toggleClass()
{
    toggleClassFrom(false);
}

void LuClassBoardHeaderBar::toggleClassFrom(bool centreButton)
{
    if (m_startButton)
        m_startButton->setEnabled(false);
    const ClassEntry *entry = currentClass();
    const int status = entry ? entry->status : 0;
    if (status == kClassOngoing)
        luClassBoardHeaderBarMetricpost("PC_End_Click");
    else if (status == kClassWaiting)
        luClassBoardHeaderBarMetricpost(centreButton ? "PC_Start_Click" : "PC_Start_Click_Top");
    emit signal_toggleClass();
}

// Leaving.

void LuClassBoardHeaderBar::exitClassRoom()
{
    const User *user = currentUser();
    if (!user || !user->isTeacher()) {
        ClassBoardHeaderBar::exitClassRoom();
        return;
    }
    setEnabled(false);
    luClassBoardHeaderBarMetricpost("PC_Close_Click");
    if (showConfirmView())
        return;
    luClassBoardHeaderBarMetricpost("PC_Close_Continued_Click");
    leaveNow();
}

void LuClassBoardHeaderBar::leaveNow()
{
    disableCommands();
    emit NotificationCenter::instance()->signal_leaveRoom(currentClass(), eLeaveFromHeaderBar);
}

bool LuClassBoardHeaderBar::showConfirmView()
{
    const ClassEntry *entry = currentClass();
    const QDateTime now = m_now();
    const qint64 secondsLeft = entry ? now.secsTo(entry->localEndTime) : 0;
    qCInfo(lcHeaderBar) << "exitClassRoom class end time:"
                        << (entry ? entry->localEndTime : QDateTime());
    qCInfo(lcHeaderBar) << "exitClassRoom cur local time:" << now;
    qCInfo(lcHeaderBar) << "class time left:" << secondsLeft;

    const User *user = currentUser();
    if (!entry || entry->status != kClassOngoing || (user && user->isAssistant()))
        return false;
    if (!m_closeConfirmView) {
        m_closeConfirmView = new CloseConfirmView(roomaccess::mainWindow());
        connect(m_closeConfirmView,
                &QDialog::finished,
                this,
                &LuClassBoardHeaderBar::slot_closeConfirmViewClose);
        connect(m_closeConfirmView,
                &CloseConfirmView::signal_cancel,
                this,
                &LuClassBoardHeaderBar::slot_cancel);
        connect(m_closeConfirmView,
                &CloseConfirmView::signal_endClass,
                this,
                &LuClassBoardHeaderBar::slot_endClass);
        connect(m_closeConfirmView,
                &CloseConfirmView::signal_exitClass,
                this,
                &LuClassBoardHeaderBar::slot_exitClass);
    }
    const int bits = secondsLeft >= kEndOfferSeconds
                             ? CloseConfirmView::ShowLeave
                             : CloseConfirmView::ShowEnd | CloseConfirmView::ShowLeave;
    m_closeConfirmView->ShowType(bits, findChild<QWidget *>(QStringLiteral("exitClassRoomButton")));
    return true;
}

void LuClassBoardHeaderBar::slot_closeConfirmViewClose(int)
{
    setEnabled(true);
}

void LuClassBoardHeaderBar::slot_cancel()
{
    luClassBoardHeaderBarMetricpost("PC_Close_Cancel_Click");
    setEnabled(true);
}

void LuClassBoardHeaderBar::slot_endClass()
{
    m_endClassFromMenu = true;
    m_closeConfirmView->hide();
    luClassBoardHeaderBarMetricpost("PC_Close_End_Click");
    emit signal_toggleClass();
    setEnabled(true);
}

void LuClassBoardHeaderBar::slot_exitClass()
{
    luClassBoardHeaderBarMetricpost("PC_Close_Continued_Click");
    leaveNow();
}

void LuClassBoardHeaderBar::slot_showCloseConfirmViewFromEndClassView()
{
    m_endClassFromMenu = false;
    showConfirmView();
}

// Course information.

bool LuClassBoardHeaderBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_courseInfoButton) {
        if (event->type() == QEvent::HoverEnter) {
            auto *popup = new LUClassInfoPopupView(roomaccess::mainWindow());
            popup->setup();
            popup->show(m_courseInfoButton);
            m_classInfoPopup = popup;
        } else if (event->type() == QEvent::HoverLeave && m_classInfoPopup) {
            m_classInfoPopup->close();
        }
    }
    return ClassBoardHeaderBar::eventFilter(watched, event);
}

void LuClassBoardHeaderBar::enterEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    ClassBoardHeaderBar::enterEvent(event);
}
