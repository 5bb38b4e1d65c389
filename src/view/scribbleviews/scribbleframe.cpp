// ScribbleFrame: construction, layout, the tool bar's state, and the
// setters with which the class boards enable, disable and check tools.

#include "scribbleframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "profile.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"
#include "view/scribbleviews/scribblebutton.h"
#include "view/scribbleviews/scribblepopframe.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcScribbleFrame, "classdesk.scribbleframe")

namespace {

constexpr int kSmallScreenHeight = 720;
constexpr int kSmallButtonSide = 28;
constexpr int kScribbleFrameButtonSide = 32;
constexpr int kScribbleFrameLayoutSpacing = 5;
constexpr int kGripLineLength = 16;
constexpr int kSeparatorLength = 26;
constexpr int kDocLineLength = 40;
constexpr int kBarCornerRadius = 10;
constexpr int kRecoverDelayMs = 200;

int g_screenHeightForTesting = 0;

int mainScreenHeight()
{
    if (g_screenHeightForTesting > 0)
        return g_screenHeightForTesting;
    const QScreen *screen = roomaccess::mainWindow() ? roomaccess::mainWindow()->screen()
                                                     : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : kSmallScreenHeight;
}

struct ToolButtonEntry
{
    const char *name;
    const char *icon;
    const char *disabledIcon;
    const char *tooltipKey;
    bool checkable;
};

// In the order they are made.
constexpr ToolButtonEntry kToolButtons[] = {
        {"docButton", "icon_scribble_doc", "icon_scribble_doc", "scribble_frame_tooltip_doc", true},
        {"selectButton",
         "icon_scribble_select",
         "icon_scribble_select",
         "scribble_frame_tooltip_select",
         true},
        {"laserButton",
         "icon_scribble_laser_pen",
         "icon_scribble_laser_pen",
         "scribble_frame_tooltip_laser",
         true},
        {"penButton", "icon_scribble_pen", "icon_scribble_pen", "scribble_frame_tooltip_pen", true},
        {"imageButton",
         "icon_scribble_image",
         "icon_scribble_image",
         "scribble_frame_tooltip_image",
         false},
        {"textButton",
         "icon_scribble_text",
         "icon_scribble_text",
         "scribble_frame_tooltip_text",
         true},
        {"smartEraserButton",
         "icon_scribble_smart_Eraser",
         "icon_scribble_smart_Eraser",
         "scribble_frame_tooltip_clean",
         true},
        {"undoButton",
         "icon_scribble_revocation",
         "icon_scribble_revocation_disable",
         "scribble_frame_tooltip_undo",
         false},
        {"redoButton",
         "icon_scribble_disrevocation",
         "icon_scribble_disrevocation_disable",
         "scribble_frame_tooltip_redo",
         false},
};

} // namespace

ScribbleFrame::ScribbleFrame(QWidget *parent)
    : FrameBase(parent)
{
    setObjectName(QStringLiteral("ScribbleFrame"));
    translucency::makeTranslucent(this);
    SetTrackVisible(true, false);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_containerFrame = new QFrame(this);
    m_containerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(m_containerFrame);
    auto *inner = new QHBoxLayout(m_containerFrame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    m_buttonFrame = new QFrame(m_containerFrame);
    m_buttonFrame->setObjectName(QStringLiteral("ScribbleFramebtnframe"));
    m_buttonFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_buttonFrame->setStyleSheet(QStringLiteral(
            "QFrame {background:transparent;} QToolTip { background: white; border: none;}"));
    inner->addWidget(m_buttonFrame);

    // Shaped to its bar: no black box without a compositing manager.
    WindowShape::follow(this);
    supportDrag(m_dragSupported);
    m_smallScreen = mainScreenHeight() <= kSmallScreenHeight;
    connect(this,
            &ScribbleFrame::signal_setBtnChecked,
            this,
            &ScribbleFrame::slot_setBtnChecked,
            Qt::QueuedConnection);
    // The whiteboard engine (below the views) asks the tool bar of its room.
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_scribbleToolChecked,
            this,
            [this](const ScribbleRoom *room, const QString &name, bool checked) {
                if (room && room->getScribbleFrame() == this)
                    emit signal_setBtnChecked(name, checked);
            });
}

ScribbleFrame::~ScribbleFrame()
{
    qCDebug(lcScribbleFrame) << "life-cycle:ScribbleFrame::~ScribbleFrame";
}

int ScribbleFrame::buttonSideFor(int screenHeight)
{
    return screenHeight <= kSmallScreenHeight ? kSmallButtonSide : kScribbleFrameButtonSide;
}

void ScribbleFrame::setScreenHeightForTesting(int height)
{
    g_screenHeightForTesting = height;
}

// ---- Buttons -------------------------------------------------------------------------

void ScribbleFrame::createButtons()
{
    const bool experienceLesson = isExperienceLesson();
    for (const ToolButtonEntry &entry : kToolButtons) {
        const QString name = QLatin1String(entry.name);
        const bool image = name == QLatin1String("imageButton");
        if (image && !hasImageButton)
            continue;
        ScribbleButton *button = createControlButton(name,
                                                     QLatin1String(entry.icon),
                                                     QLatin1String(entry.disabledIcon),
                                                     QLatin1String(entry.tooltipKey));
        button->setCheckable(entry.checkable);
        if (name == QLatin1String("penButton") || name == QLatin1String("textButton"))
            button->setHaveTriangle(true);
        else if (image)
            button->setHaveTriangle(!experienceLesson);
        else if (name == QLatin1String("smartEraserButton"))
            button->setHaveTriangle(appcontext::currentUserIsTeacher());
        if (name == QLatin1String("undoButton") || name == QLatin1String("redoButton"))
            button->setEnabled(false);
        button->setShowMode();
        connect(button, &ScribbleButton::clicked, this, &ScribbleFrame::onClickBtn);
    }
}

ScribbleButton *ScribbleFrame::createControlButton(const QString &objectName,
                                                   const QString &icon,
                                                   const QString &disabledIcon,
                                                   const QString &tooltipKey)
{
    auto *button = new ScribbleButton(this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int side = m_smallScreen ? kSmallButtonSide : kScribbleFrameButtonSide;
    button->setFixedSize(side, side);
    button->setObjectName(objectName);
    button->setToolTip(UISettings::soleInstance()->getString(tooltipKey));
    button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
    button->setIconImage(QStringLiteral(":/icon/images/%1.png").arg(icon),
                         QStringLiteral(":/icon/images/%1_hover.png").arg(icon),
                         QStringLiteral(":/icon/images/%1.png").arg(disabledIcon));
    m_buttons << button;
    return button;
}

void ScribbleFrame::setControlButtonStyle(const QString &objectName,
                                          const QString &icon,
                                          const QString &disabledIcon,
                                          const QString &tooltipKey)
{
    ScribbleButton *button = findChild<ScribbleButton *>(objectName);
    if (!button)
        return;
    if (!tooltipKey.isEmpty())
        button->setToolTip(UISettings::soleInstance()->getString(tooltipKey));
    // The pen keeps its plain picture; a shape shows its pressed one.
    const QString normal = icon == QLatin1String("icon_scribble_pen")
                                   ? QStringLiteral(":/icon/images/%1.png")
                                   : QStringLiteral(":/icon/images/scribble/%1_pressed.png");
    button->setIconImage(normal.arg(icon),
                         QStringLiteral(":/icon/images/%1_hover.png").arg(icon),
                         QStringLiteral(":/icon/images/%1.png").arg(disabledIcon));
}

QWidget *ScribbleFrame::createLineWidget(int length)
{
    auto *line = new QWidget(this);
    if (Profile::instance()->getString(QStringLiteral("ui.scribble.layout"),
                                       QStringLiteral("vertical"))
        == QLatin1String("vertical"))
        line->setFixedSize(length, 1);
    else
        line->setFixedSize(1, length);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255, 255, 255, 38);"));
    return line;
}

QWidget *ScribbleFrame::createDocLineWidget()
{
    QWidget *line = createLineWidget(kDocLineLength);
    line->setStyleSheet(QStringLiteral("background-color:#C4CBD5;"));
    return line;
}

ScribbleButton *ScribbleFrame::getScribbleButton(const QString &name) const
{
    for (ScribbleButton *button : m_buttons) {
        if (button->objectName() == name)
            return button;
    }
    return nullptr;
}

QRgb ScribbleFrame::getColorByName(const QString &name)
{
    if (name == QLatin1String("red"))
        return 0xffd20000;
    if (name == QLatin1String("blue"))
        return 0xff00afe9;
    if (name == QLatin1String("yellow"))
        return 0xffffc600;
    if (name == QLatin1String("green"))
        return 0xff00d122;
    if (name == QLatin1String("white"))
        return 0xffffffff;
    return 0xff000000;
}

// ---- Set-up and reset ----------------------------------------------------------------

void ScribbleFrame::setup()
{
    if (QLayout *old = m_buttonFrame->layout()) {
        delete old;
        for (const QPointer<QWidget> &line : qAsConst(m_lines))
            delete line;
        m_lines.clear();
    } else {
        createButtons();
    }
    m_firstCallPending = true;
    m_docToolEnabled = false;
    for (ScribbleButton *button : qAsConst(m_buttons))
        button->hide();
    const QStringList entries
            = Profile::instance()->getStringArray(QStringLiteral("ui.scribble.buttons"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(Constants::scribbleFrameWidht);

    auto *layout = new QVBoxLayout(m_buttonFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kScribbleFrameLayoutSpacing);
    layout->addSpacing(kScribbleFrameLayoutSpacing);
    const auto addLine = [this, layout](int length) {
        QWidget *line = createLineWidget(length);
        m_lines << line;
        layout->addWidget(line, 0, Qt::AlignHCenter);
    };
    if (m_dragSupported) {
        // The grip.
        layout->addSpacing(kScribbleFrameLayoutSpacing);
        addLine(kGripLineLength);
        addLine(kGripLineLength);
        layout->addSpacing(kScribbleFrameLayoutSpacing);
    }
    for (const QString &entry : entries) {
        if (entry == QLatin1String("|")) {
            addLine(kSeparatorLength);
            continue;
        }
        const QString name = entry + QLatin1String("Button");
        ScribbleButton *button = getScribbleButton(name);
        if (!button)
            continue;
        if (name == QLatin1String("undoButton"))
            addLine(kSeparatorLength);
        button->show();
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(kScribbleFrameLayoutSpacing);
    adjustSize();
    connectApplication();
}

void ScribbleFrame::connectApplication()
{
    NotificationCenter *hub = NotificationCenter::instance();
    if (appcontext::currentUserIsTeacher()) {
        connect(hub,
                &NotificationCenter::signal_enable_user_operate,
                this,
                &ScribbleFrame::enableUserOperate,
                Qt::UniqueConnection);
        setEnabled(getSerializationCenter()->isRecoverDocDone());
    }
    connect(hub,
            &NotificationCenter::signal_enableScribbleFrame,
            this,
            &ScribbleFrame::enable,
            Qt::UniqueConnection);
    connect(hub,
            &NotificationCenter::signal_scribbleInsertRemoteImage,
            this,
            &ScribbleFrame::onInsertImageWithRemoteSource,
            Qt::UniqueConnection);
    connect(hub,
            &NotificationCenter::signal_insertImageToScribbleFromScreenShot,
            this,
            &ScribbleFrame::slot_insertImageFromScreenShot,
            Qt::UniqueConnection);
}

void ScribbleFrame::disconnectApplication()
{
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, &NotificationCenter::signal_enableScribbleFrame, this, &ScribbleFrame::enable);
    disconnect(hub,
               &NotificationCenter::signal_scribbleInsertRemoteImage,
               this,
               &ScribbleFrame::onInsertImageWithRemoteSource);
    disconnect(hub,
               &NotificationCenter::signal_insertImageToScribbleFromScreenShot,
               this,
               &ScribbleFrame::slot_insertImageFromScreenShot);
}

void ScribbleFrame::reset()
{
    disconnectApplication();
    hideAllPopFrames();
    for (ScribblePopFrame **pop :
         {&m_popPenFrame, &m_popTextFrame, &m_popSmartEraserFrame, &m_popImageFrame}) {
        if (*pop)
            (*pop)->deleteLater();
        *pop = nullptr;
    }
    m_firstCallPending = true;
    m_colorSetted = false;
    m_colorSettedFromNet = false;
}

void ScribbleFrame::setScribbleRoom(ScribbleRoom *room)
{
    m_room = room;
}

ScribbleRoom *ScribbleFrame::scribbleRoom()
{
    return m_room;
}

void ScribbleFrame::supportDrag(bool support)
{
    m_dragSupported = support;
    m_containerFrame->setStyleSheet(
            support ? QStringLiteral(
                    "QFrame {background: rgba(69, 73, 97, 1); border-radius:10px;}")
                    : QStringLiteral(
                            "QFrame {background: rgba(69, 73, 97, 1); "
                            "border-top-right-radius:10px;border-bottom-right-radius:10px;}"));
    WindowShape::of(this)->roundCorners(
            kBarCornerRadius, support ? WindowShape::Corners::All : WindowShape::Corners::Right);
}

void ScribbleFrame::setVisible(bool visible)
{
    if (!visible)
        hideAllPopFrames();
    FrameBase::setVisible(visible);
}

// ---- Enabling and checking -----------------------------------------------------------

void ScribbleFrame::setBtnEnable(const QString &name, bool enabled)
{
    if (ScribbleButton *button = getScribbleButton(name))
        button->setEnabled(enabled);
}

void ScribbleFrame::setSelectEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("selectButton"), enabled);
}

void ScribbleFrame::setLaserEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("laserButton"), enabled);
}

void ScribbleFrame::setPenEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("penButton"), enabled);
    if (enabled && !m_scribbleMode) {
        emit signal_switchScribbleMode(true);
        m_scribbleMode = true;
    }
}

void ScribbleFrame::setImageEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("imageButton"), enabled);
}

void ScribbleFrame::setTextEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("textButton"), enabled);
}

void ScribbleFrame::setSmartEraserEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("smartEraserButton"), enabled);
}

void ScribbleFrame::setUndoEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("undoButton"), enabled);
}

void ScribbleFrame::setRedoEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("redoButton"), enabled);
}

void ScribbleFrame::setDrawEnable(bool enabled)
{
    setSelectEnable(enabled);
    setLaserEnable(enabled);
    setPenEnable(enabled);
    setImageEnable(enabled);
    setTextEnable(enabled);
    setSmartEraserEnable(enabled);
    setUndoEnable(enabled);
    setRedoEnable(enabled);
}

void ScribbleFrame::setDocEnable(bool enabled)
{
    setBtnEnable(QStringLiteral("docButton"), enabled);
    m_docToolEnabled = enabled;
    m_scribbleMode = !enabled;
}

void ScribbleFrame::setDocChecked(bool checked)
{
    qCDebug(lcScribbleFrame) << "setDocChecked" << (checked ? "true" : "false");
    emit signal_setBtnChecked(QStringLiteral("docButton"), checked);
}

void ScribbleFrame::setPenChecked(bool checked)
{
    qCDebug(lcScribbleFrame) << "setPenChecked" << (checked ? "true" : "false");
    emit signal_setBtnChecked(QStringLiteral("penButton"), checked);
}

void ScribbleFrame::slot_setBtnChecked(QString name, bool checked)
{
    setBtnChecked(name, checked);
}

void ScribbleFrame::setBtnChecked(const QString &name, bool checked)
{
    for (ScribbleButton *button : qAsConst(m_buttons)) {
        if (button->objectName() == name) {
            button->setChecked(checked);
            if (checked && name == QLatin1String("penButton")) {
                setControlButtonStyle(name,
                                      QStringLiteral("icon_scribble_pen"),
                                      QStringLiteral("icon_scribble_pen"),
                                      QString());
                if (m_popPenFrame)
                    m_popPenFrame->setButtonChecked(QStringLiteral("popPenButton"));
            }
            recordingMainBtnName(name);
        } else if (checked && button->isChecked()) {
            button->setChecked(false);
        }
    }
}

void ScribbleFrame::enableButton(const QString &name, bool visible)
{
    if (ScribbleButton *button = findChild<ScribbleButton *>(name))
        button->setVisible(visible);
}

void ScribbleFrame::enableUserOperate(bool enabled)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return;
    setEnabled(enabled);
    if (enabled)
        QTimer::singleShot(kRecoverDelayMs, Qt::PreciseTimer, this, &ScribbleFrame::onRecoverCall);
}

void ScribbleFrame::enable(bool enabled)
{
    setEnabled(enabled);
}

bool ScribbleFrame::isDocBtnChecked() const
{
    return m_mainButtonName == QLatin1String("docButton");
}

bool ScribbleFrame::isPenBtnChecked() const
{
    return m_mainButtonName == QLatin1String("penButton");
}

// ---- Dragging ------------------------------------------------------------------------

void ScribbleFrame::mousePressEvent(QMouseEvent *event)
{
    hideAllPopFrames();
    if (m_dragSupported && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPoint = event->pos();
    }
    FrameBase::mousePressEvent(event);
}

void ScribbleFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragSupported && m_dragging) {
        const QPoint target = event->pos() + pos() - m_pressPoint;
        int x = target.x();
        int y = target.y();
        if (isAcceptMoved(x, y, geometry())) {
            move(x, y);
            repaint();
        }
    }
    FrameBase::mouseMoveEvent(event);
}

void ScribbleFrame::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    FrameBase::mouseReleaseEvent(event);
}

void ScribbleFrame::closeEvent(QCloseEvent *event)
{
    qCDebug(lcScribbleFrame) << "ScribbleFrame::closeEvent";
    event->ignore();
}
