#include "scribblepopframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct PaletteEntry
{
    const char *name;
    const char *icon;
    QRgb argb;
};

// Row 1 holds the first five, row 2 the rest.
constexpr PaletteEntry kPalette[] = {
        {"popRedButton", "icon_scribble_color_red", 0xffd20000},
        {"popBlueButton", "icon_scribble_color_blue", 0xff00afe9},
        {"popYellowButton", "icon_scribble_color_yellow", 0xffffc600},
        {"popGreenButton", "icon_scribble_color_green", 0xff00d122},
        {"popBlackButton", "icon_scribble_color_black", 0xff000000},
        {"popWhiteButton", "icon_scribble_color_white", 0xffffffff},
        {"popPurpleButton", "icon_scribble_color_purple", 0xff8d6fc6},
        {"popOrangeButton", "icon_scribble_color_orange", 0xffee6c2d},
        {"popPinkButton", "icon_scribble_color_pink", 0xfff29c9e},
};
constexpr int kPaletteRowLength = 5;

const char kWhiteButton[] = "popWhiteButton";
const char kSolidDash[] = "popDashButton1";
const char kPenShape[] = "popPenButton";

constexpr int kScribblePopFrameSpacing = 10;
constexpr int kColumnMargin = 8;
constexpr int kSwatchSide = 24;
constexpr int kDashWidth = 46;
constexpr int kDashHeight = 24;
constexpr int kScribblePopFrameCornerRadius = 6;

const char kToolTipStyle[] = "QToolTip{background-color:white;color:black;}";

QString iconPath(const QString &pattern, const QString &icon)
{
    return pattern.arg(icon);
}

} // namespace

ScribblePopFrame::ScribblePopFrame(ScribblePopType type, QWidget *parent)
    : FrameBaseEx(parent)
    , m_popType(type)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this);

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_contentFrame = new QFrame(this);
    m_contentFrame->setObjectName(QStringLiteral("scribblePopFrame"));
    m_contentFrame->setStyleSheet(
            QStringLiteral("#scribblePopFrame{border-radius:6px;background:rgba(69,73,97, 90%);}"));
    outer->addWidget(m_contentFrame);

    auto *layout = new QVBoxLayout(m_contentFrame);
    switch (type) {
    case ScribblePopPen:
        m_frameWidth = 277;
        m_buttonWidth = m_buttonHeight = 24;
        buildPenLayout(layout);
        break;
    case ScribblePopText:
        m_frameWidth = 252;
        m_buttonWidth = 50;
        m_buttonHeight = 32;
        buildTextLayout(layout);
        break;
    case ScribblePopSmartErase:
        m_frameWidth = m_buttonWidth = 96;
        m_buttonHeight = 32;
        buildColumnLayout(layout);
        break;
    case ScribblePopImage: {
        const ClientContext *context = ClientContext::clientContext;
        const bool english = context && context->getLanguage() == QLatin1String("en");
        m_frameWidth = m_buttonWidth = english ? 176 : 96;
        m_buttonHeight = 32;
        buildColumnLayout(layout);
        break;
    }
    }
    setFixedWidth(m_frameWidth);
    // Without a compositing manager the clear corners would show dark.
    WindowShape::follow(this)->roundCorners(kScribblePopFrameCornerRadius,
                                            WindowShape::Corners::All);
    notifySubWindowCreate();
}

// ---- Layouts -------------------------------------------------------------------------

QHBoxLayout *ScribblePopFrame::createRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addSpacing(kScribblePopFrameSpacing);
    for (QPushButton *button : buttons) {
        row->addWidget(button, 0, Qt::AlignCenter);
        row->addSpacing(kScribblePopFrameSpacing);
    }
    return row;
}

void ScribblePopFrame::addSeparatorBlock(QVBoxLayout *layout)
{
    layout->addSpacing(kScribblePopFrameSpacing);
    layout->addLayout(createSeparatorLayout());
    layout->addSpacing(kScribblePopFrameSpacing);
}

void ScribblePopFrame::buildPenLayout(QVBoxLayout *layout)
{
    static const char *const shapes[][2] = {
            {"popPenButton", "icon_scribble_pen_2"},
            {"popLineButton", "icon_scribble_line"},
            {"popArrowButton", "icon_scribble_arrow"},
            {"popRectButton", "icon_scribble_rect"},
            {"popCircleButton", "icon_scribble_circle"},
            {"poptriangleButton", "icon_scribble_triangle"},
    };
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kScribblePopFrameSpacing);
    QList<QPushButton *> shapeButtons;
    for (const auto &shape : shapes) {
        const QString name = QLatin1String(shape[0]);
        // The shapes' keys are no texts: no tooltip.
        shapeButtons << createControlIconButton(name, QLatin1String(shape[1]), name, false);
    }
    layout->addLayout(createRow(shapeButtons));
    addSeparatorBlock(layout);
    layout->addLayout(createDashLineLayout());
    addSeparatorBlock(layout);
    QList<QPushButton *> widthButtons;
    for (int index = 0; index <= 4; ++index) {
        const QString name = QStringLiteral("popRudeButton_%1").arg(index);
        widthButtons << createControlIconButton(
                name, QStringLiteral("icon_scribble_rude%1").arg(index), name, true);
    }
    layout->addLayout(createRow(widthButtons));
    addSeparatorBlock(layout);
    layout->addLayout(createColorLayout());
    layout->addSpacing(kScribblePopFrameSpacing);
    setButtonChecked(QLatin1String(kPenShape));
    setButtonCheckedOther(QStringLiteral("popRudeButton_1"));
}

void ScribblePopFrame::buildTextLayout(QVBoxLayout *layout)
{
    static const char *const sizes[][2] = {
            {"popTextButton_1", "scribble_frame_tooltip_text_font_small"},
            {"popTextButton_2", "scribble_frame_tooltip_text_font_medium"},
            {"popTextButton_3", "scribble_frame_tooltip_text_font_large"},
            {"popTextButton_4", "scribble_frame_tooltip_text_font_super"},
    };
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kScribblePopFrameSpacing);
    QList<QPushButton *> sizeButtons;
    for (const auto &size : sizes) {
        sizeButtons << createControlTextButton(
                QLatin1String(size[0]),
                UISettings::soleInstance()->getString(QLatin1String(size[1])),
                QString());
    }
    layout->addLayout(createRow(sizeButtons));
    addSeparatorBlock(layout);
    layout->addLayout(createColorLayout());
    layout->addSpacing(kScribblePopFrameSpacing);
    setButtonChecked(QStringLiteral("popTextButton_1"));
}

bool ScribblePopFrame::hasScanUpload() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return false;
    switch (context->appMode) {
    case AppMode1vs1:
    case AppMode1vsN:
        return true;
    case AppModeLargeClass:
        return appcontext::currentUserIsTeacher();
    case AppModeSmallClass: {
        const QString mode = context->getParameter(QStringLiteral("smallClassMode"));
        return mode != QLatin1String("partial") && mode != QLatin1String("super")
               && context->smallClassMode != QLatin1String("largeGroupClass");
    }
    default:
        return false;
    }
}

void ScribblePopFrame::buildColumnLayout(QVBoxLayout *layout)
{
    struct Entry
    {
        const char *name;
        const char *textKey;
        bool present;
    };
    QVector<Entry> entries;
    if (m_popType == ScribblePopSmartErase) {
        entries = {{"smartEraserButton", "scribble_frame_smart_eraser", true},
                   {"clearButton",
                    "scribble_frame_tooltip_clear",
                    appcontext::currentUserIsTeacher()}};
    } else {
        entries = {{"scribblelocalinsertButton", "scribblelocalinsert", true},
                   {"qrcodeuploadButton", "qrcodeupload", hasScanUpload()},
                   {"screenShotButton", "scribbleScreenshot", true},
                   {"screenShotAndHideButton", "scribbleScreenshotAndHide", true}};
    }
    layout->setContentsMargins(0, kColumnMargin, 0, kColumnMargin);
    layout->setSpacing(0);
    for (const Entry &entry : qAsConst(entries)) {
        if (!entry.present)
            continue;
        QPushButton *button = createControlTextButton(
                QLatin1String(entry.name),
                UISettings::soleInstance()->getString(QLatin1String(entry.textKey)),
                QString());
        button->setCheckable(false);
        layout->addWidget(button, 0, Qt::AlignCenter);
    }
    if (m_popType == ScribblePopSmartErase)
        setButtonChecked(QStringLiteral("smartEraserButton"));
}

// ---- Builders ------------------------------------------------------------------------

void ScribblePopFrame::prepareButton(QPushButton *button,
                                     const QString &name,
                                     const QString &tooltipKey)
{
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!tooltipKey.isEmpty())
        button->setToolTip(UISettings::soleInstance()->getString(tooltipKey));
}

QPushButton *ScribblePopFrame::createControlTextButton(const QString &name,
                                                       const QString &text,
                                                       const QString &tooltipKey)
{
    auto *button = new QPushButton(text, m_contentFrame);
    prepareButton(button, name, tooltipKey);
    button->setCheckable(true);
    button->setFixedSize(m_buttonWidth, m_buttonHeight);
    if (m_popType == ScribblePopPen || m_popType == ScribblePopText) {
        button->setStyleSheet(QStringLiteral(
                "QPushButton{border: none;color:rgba(224, 225, 236,50%);font-size:12px;"
                "line-height:16px;}"
                "QPushButton:hover{border: none;color:rgba(255,255,255,100%);font-size:12px;"
                "line-height:16px;}"
                "QPushButton:checked{border: none;color:rgba(255,255,255,100%);font-size:12px;"
                "line-height:16px;}"
                "QPushButton:pressed{border: none;color:rgba(255,255,255,100%);font-size:12px;"
                "line-height:16px;}"));
    } else {
        button->setStyleSheet(QStringLiteral(
                "QPushButton{border: none;color:rgba(255,255,255,230);font-size:12px;}"
                "QPushButton:hover{border: none;background-color: rgba(222,228,255, 69);}"
                "QPushButton:checked{border: none;background-color: rgba(222,228,255,69);}"
                "QPushButton:pressed{border: none;background-color: rgba(222,228,255,69);}"));
    }
    m_mainButtons << button;
    connect(button, &QPushButton::clicked, this, &ScribblePopFrame::onClickBtn);
    return button;
}

QPushButton *ScribblePopFrame::createControlIconButton(const QString &name,
                                                       const QString &icon,
                                                       const QString &tooltipKey,
                                                       bool other)
{
    auto *button = new QPushButton(m_contentFrame);
    prepareButton(button, name, tooltipKey);
    button->setCheckable(true);
    button->setFixedSize(m_buttonWidth, m_buttonHeight);
    const QString normal = iconPath(QStringLiteral(":/icon/images/%1.png"), icon);
    const QString lit = iconPath(QStringLiteral(":/icon/images/%1_hover.png"), icon);
    button->setStyleSheet(QStringLiteral("QPushButton{image:url(%1);background:transparent;"
                                         "border:none;background-position:center;"
                                         "width:%3px;height:%4px;}"
                                         "QPushButton:hover{image:url(%2);}"
                                         "QPushButton:checked{image:url(%2);}"
                                         "QPushButton:pressed{image:url(%2);}%5")
                                  .arg(normal,
                                       lit,
                                       QString::number(m_buttonWidth),
                                       QString::number(m_buttonHeight),
                                       QLatin1String(kToolTipStyle)));
    if (other) {
        m_otherButtons << button;
        connect(button, &QPushButton::clicked, this, &ScribblePopFrame::onClickBtnOther);
    } else {
        m_mainButtons << button;
        connect(button, &QPushButton::clicked, this, &ScribblePopFrame::onClickBtn);
    }
    return button;
}

QPushButton *ScribblePopFrame::createColorButton(const QString &name,
                                                 const QString &icon,
                                                 const QString &tooltipKey)
{
    auto *button = new QPushButton(m_contentFrame);
    prepareButton(button, name, tooltipKey);
    button->setCheckable(true);
    button->setFixedSize(kSwatchSide, kSwatchSide);
    button->setStyleSheet(
            QStringLiteral("QPushButton{image:url(%1);border:none;background:transparent;}"
                           "QPushButton:hover{border-image:url(:/icon/images/scribble/"
                           "icon_scribble_color_hover.png);}"
                           "QPushButton:checked{border-image:url(:/icon/images/"
                           "icon_scribble_color_selected.png);}%2")
                    .arg(iconPath(QStringLiteral(":/icon/images/%1_normal.png"), icon),
                         QLatin1String(kToolTipStyle)));
    return button;
}

QPushButton *ScribblePopFrame::createIconButton(
        const QString &name, const QString &icon, const QString &tooltipKey, int width, int height)
{
    auto *button = new QPushButton(m_contentFrame);
    prepareButton(button, name, tooltipKey);
    button->setCheckable(true);
    button->setFixedSize(width, height);
    const QString base = QStringLiteral(":/icon/images/scribble/") + icon;
    button->setStyleSheet(QStringLiteral("QPushButton{image:url(%1.png);background:transparent;"
                                         "border:none;background-position:center;}"
                                         "QPushButton:hover{image:url(%1_hover.png);}"
                                         "QPushButton:checked{image:url(%1_pressed.png);}"
                                         "QPushButton:pressed{image:url(%1_pressed.png);}"
                                         "QPushButton:disabled{image:url(%1_disabled.png);}%2")
                                  .arg(base, QLatin1String(kToolTipStyle)));
    return button;
}

QLabel *ScribblePopFrame::createSeparatorLabel()
{
    auto *label = new QLabel(m_contentFrame);
    label->setFixedSize(1, 1);
    label->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0.1);"));
    return label;
}

QHBoxLayout *ScribblePopFrame::createSeparatorLayout()
{
    auto *row = new QHBoxLayout;
    QLabel *line = createSeparatorLabel();
    line->setFixedWidth(m_frameWidth - 40);
    row->addWidget(line, 0, Qt::AlignVCenter);
    return row;
}

QHBoxLayout *ScribblePopFrame::createDashLineLayout()
{
    m_dashStyleGroup = new QButtonGroup(this);
    m_dashStyleGroup->setExclusive(true);
    connect(m_dashStyleGroup,
            QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked),
            this,
            &ScribblePopFrame::slot_dashStyleBtnClicked);
    QList<QPushButton *> buttons;
    for (int index = 1; index <= 4; ++index) {
        QPushButton *button = createIconButton(QStringLiteral("popDashButton%1").arg(index),
                                               QStringLiteral("icon_dash_style%1").arg(index),
                                               QString(),
                                               kDashWidth,
                                               kDashHeight);
        button->setEnabled(false);
        m_dashStyleGroup->addButton(button);
        buttons << button;
    }
    buttons.first()->setChecked(true);
    m_penDashStyle = QLatin1String(kSolidDash);
    return createRow(buttons);
}

QVBoxLayout *ScribblePopFrame::createColorLayout()
{
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    connect(group,
            QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked),
            this,
            &ScribblePopFrame::slot_colorBtnClicked);
    QList<QPushButton *> rows[2];
    int index = 0;
    for (const PaletteEntry &entry : kPalette) {
        const QString name = QLatin1String(entry.name);
        QPushButton *button = createColorButton(name, QLatin1String(entry.icon), name);
        group->addButton(button);
        rows[index++ < kPaletteRowLength ? 0 : 1] << button;
    }
    rows[0].first()->setChecked(true);
    auto *block = new QVBoxLayout;
    block->setSpacing(0);
    block->addLayout(createRow(rows[0]));
    block->addSpacing(kScribblePopFrameSpacing);
    QHBoxLayout *second = createRow(rows[1]);
    // An empty place where row 1 has its fifth colour.
    auto *place = new QLabel(m_contentFrame);
    place->setFixedWidth(kSwatchSide);
    second->addWidget(place, 0, Qt::AlignCenter);
    second->addSpacing(kScribblePopFrameSpacing);
    block->addLayout(second);
    return block;
}

// ---- Records -------------------------------------------------------------------------

void ScribblePopFrame::setButtonChecked(const QString &name)
{
    // Actions, not choices: never recorded.
    if (name == QLatin1String("clearButton") || name == QLatin1String("scribblelocalinsertButton")
        || name == QLatin1String("qrcodeuploadButton"))
        return;
    m_checkedButton = name;
    for (QPushButton *button : qAsConst(m_mainButtons))
        button->setChecked(button->objectName() == name);
}

QString ScribblePopFrame::getCheckedButton() const
{
    for (const QPushButton *button : m_mainButtons) {
        if (button->isChecked())
            return button->objectName();
    }
    return QString();
}

void ScribblePopFrame::setButtonCheckedOther(const QString &name)
{
    m_checkedOtherButton = name;
    for (QPushButton *button : qAsConst(m_otherButtons))
        button->setChecked(button->objectName() == name);
}

QString ScribblePopFrame::checkNamedOrFallback(const QString &name, const QString &fallback)
{
    QPushButton *button = name.isEmpty() ? nullptr : findChild<QPushButton *>(name);
    QString recorded = name;
    if (!button) {
        recorded = fallback;
        button = findChild<QPushButton *>(fallback);
    }
    if (button)
        button->setChecked(true);
    return recorded;
}

void ScribblePopFrame::setPenColor(const QString &name)
{
    m_penColor = checkNamedOrFallback(name, QLatin1String(kWhiteButton));
}

void ScribblePopFrame::setPenDashStyle(const QString &name)
{
    m_penDashStyle = checkNamedOrFallback(name, QLatin1String(kSolidDash));
}

QString ScribblePopFrame::colorButtonName(unsigned int argb)
{
    for (const PaletteEntry &entry : kPalette) {
        if (entry.argb == argb)
            return QLatin1String(entry.name);
    }
    return QLatin1String(kWhiteButton);
}

bool ScribblePopFrame::paletteColor(const QString &name, QRgb *argb)
{
    for (const PaletteEntry &entry : kPalette) {
        if (name == QLatin1String(entry.name)) {
            *argb = entry.argb;
            return true;
        }
    }
    return false;
}

void ScribblePopFrame::setColorButtonChecked(unsigned int argb)
{
    m_penColor = colorButtonName(argb);
    if (QPushButton *button = findChild<QPushButton *>(m_penColor))
        button->setChecked(true);
}

// ---- Clicks --------------------------------------------------------------------------

void ScribblePopFrame::reportChange(const QString &name)
{
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("50"),
                           QStringLiteral("scribble"),
                           {{QStringLiteral("btn_name"), name}},
                           QStringLiteral("scribble_tool_changed"),
                           0);
}

void ScribblePopFrame::onClickBtn(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString name = button->objectName();
    emit signal_popBtnClick(name);
    if (name != m_checkedButton)
        reportChange(name);
    setButtonChecked(name);
    if (m_popType == ScribblePopPen && m_dashStyleGroup) {
        // Dash styles belong to the shapes, not to the free-hand pen.
        const bool shape = name != QLatin1String(kPenShape);
        const QList<QAbstractButton *> dashes = m_dashStyleGroup->buttons();
        for (QAbstractButton *dash : dashes)
            dash->setEnabled(shape);
    }
    if (m_popType == ScribblePopImage)
        hide();
}

void ScribblePopFrame::onClickBtnOther(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString name = button->objectName();
    emit signal_popBtnClick(name);
    if (name != m_checkedOtherButton)
        reportChange(name);
    setButtonCheckedOther(name);
}

void ScribblePopFrame::slot_colorBtnClicked(QAbstractButton *button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    emit signal_popBtnClick(name);
    if (name != m_penColor)
        reportChange(name);
    m_penColor = name;
}

void ScribblePopFrame::slot_dashStyleBtnClicked(QAbstractButton *button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    emit signal_popBtnClick(name);
    if (name != m_penDashStyle)
        reportChange(name);
    m_penDashStyle = name;
}

// ---- Showing and hiding --------------------------------------------------------------

void ScribblePopFrame::showEvent(QShowEvent *event)
{
    if (!m_checkedButton.isEmpty()) {
        for (QPushButton *button : qAsConst(m_mainButtons))
            button->setChecked(button->objectName() == m_checkedButton);
    }
    FrameBaseEx::showEvent(event);
}

bool ScribblePopFrame::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate
        && QApplication::activeWindow() != parentWidget()) {
        hide();
        emit signal_hide();
        return true;
    }
    return FrameBaseEx::event(event);
}

void ScribblePopFrame::focusOutEvent(QFocusEvent *event)
{
    emit NotificationCenter::instance()->signal_showPopWindow(this, false);
    hide();
    FrameBaseEx::focusOutEvent(event);
}
