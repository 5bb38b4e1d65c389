// ScribbleFrame: what a click on a tool or a pop-up choice does to the
// room and the page's drawing context, pictures, the tool recovery after
// joining and following the page shown. Every effect on the drawing is one
// of a few room settings or context commands with the values of the tables
// below; beside them the tool bar keeps its buttons' pictures in step, tells
// the board when it enters or leaves document mode, and reports.

#include "scribbleframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "profile.h"
#include "report/modules/reportcommonlog.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/mac/machelper.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/scribbleviews/scribblebutton.h"
#include "view/scribbleviews/scribblepopframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcScribbleFrame)

namespace {

const char kDocButton[] = "docButton";
const char kSelectButton[] = "selectButton";
const char kPenButton[] = "penButton";
const char kTextButton[] = "textButton";
const char kSmartEraserButton[] = "smartEraserButton";
const char kImageButton[] = "imageButton";
const char kUndoButton[] = "undoButton";
const char kRedoButton[] = "redoButton";
const char kSnapshotRequester[] = "tuya";

constexpr int kSelectClickMs = 10;
constexpr int kFirstCallDelayMs = 1;
constexpr int kPopUpInset = 8;
constexpr int kSmartEraserWidth = 6;

struct ShapeChoice
{
    const char *name;
    Scribble::PenType penType;
    const char *icon;
    const char *analytics;
};

constexpr ShapeChoice kShapes[] = {
        {"popPenButton", Scribble::PenType_Pen, "icon_scribble_pen", "pen"},
        {"popLineButton", Scribble::PenType_Line, "icon_scribble_line", "line"},
        {"popArrowButton", Scribble::PenType_Arrow, "icon_scribble_arrow", "arrow"},
        {"popRectButton", Scribble::PenType_Rectangle, "icon_scribble_rect", "rect"},
        {"popCircleButton", Scribble::PenType_Ellipse, "icon_scribble_circle", "circle"},
        {"poptriangleButton", Scribble::PenType_Triangle, "icon_scribble_triangle", "triangle"},
};

struct WidthChoice
{
    const char *name;
    int width;
    const char *analytics;
};

constexpr WidthChoice kWidths[] = {
        {"popRudeButton_0", 1, "super_thin"},
        {"popRudeButton_1", 3, "thine"},
        {"popRudeButton_2", 6, "normal"},
        {"popRudeButton_3", 9, "thick"},
        {"popRudeButton_4", 12, "super_thick"},
};

struct DashChoice
{
    const char *name;
    double dash;
    double gap;
};

constexpr DashChoice kDashes[] = {
        {"popDashButton1", 0, 0},
        {"popDashButton2", 10, 3},
        {"popDashButton3", 6, 4},
        {"popDashButton4", 2, 2},
};

struct TextChoice
{
    const char *name;
    int fontSize;
    const char *analytics;
};

constexpr TextChoice kTextSizes[] = {
        {"popTextButton_1", 15, "small"},
        {"popTextButton_2", 24, "normal"},
        {"popTextButton_3", 30, "large"},
        {"popTextButton_4", 40, "super"},
};

template<typename Table>
const auto *findChoice(const Table &table, const QString &name)
{
    for (const auto &entry : table) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return static_cast<decltype(&table[0])>(nullptr);
}

// The analytics word of a recorded choice; the name itself when it has none.
template<typename Table>
QString analyticsValue(const Table &table, const QString &name)
{
    const auto *choice = findChoice(table, name);
    return choice ? QLatin1String(choice->analytics) : name;
}

// A palette colour's word is its button's ("popRedButton": "red").
QString colourAnalyticsValue(const QString &name)
{
    QRgb unused = 0;
    if (!ScribblePopFrame::paletteColor(name, &unused))
        return name;
    return name.mid(3, name.size() - 3 - 6).toLower();
}

void commandsMetricpost(const QString &event)
{
    MetricpostManager::instance()->metricpost(event);
}

void commandsMetricpost(const QString &event, const QString &property, const QString &value)
{
    QMap<QString, QString> properties{{property, value}};
    MetricpostManager::instance()->metricpost(event, properties);
}

bool inClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass;
}

} // namespace

// ---- Pop-ups -------------------------------------------------------------------------

ScribblePopFrame *ScribbleFrame::popFrame(int type, bool withHide)
{
    ScribblePopFrame **slot = nullptr;
    switch (type) {
    case ScribblePopPen:
        slot = &m_popPenFrame;
        break;
    case ScribblePopText:
        slot = &m_popTextFrame;
        break;
    case ScribblePopSmartErase:
        slot = &m_popSmartEraserFrame;
        break;
    default:
        slot = &m_popImageFrame;
        break;
    }
    if (!*slot) {
        *slot = new ScribblePopFrame(ScribblePopType(type), this);
        connect(*slot, &ScribblePopFrame::signal_popBtnClick, this, &ScribbleFrame::onClickpopBtn);
    }
    if (withHide && type == ScribblePopPen)
        connect(*slot,
                &ScribblePopFrame::signal_hide,
                this,
                &ScribbleFrame::slot_popPenFrameHide,
                Qt::UniqueConnection);
    else if (withHide && type == ScribblePopText)
        connect(*slot,
                &ScribblePopFrame::signal_hide,
                this,
                &ScribbleFrame::slot_popTextFrameHide,
                Qt::UniqueConnection);
    return *slot;
}

void ScribbleFrame::showPopFrame(ScribbleButton *button, ScribblePopFrame *pop)
{
    if (!button || !pop)
        return;
    if (pop->isVisible()) {
        // A second click on a tool closes its pop-up.
        pop->hide();
        return;
    }
    hideAllPopFrames();
    const QPoint place = mapToGlobal(button->mapTo(this, QPoint(0, 0)))
                         + QPoint(Constants::scribbleFrameWidht - kPopUpInset, -kPopUpInset);
    pop->move(place);
    pop->show();
    emit NotificationCenter::instance()->signal_showPopWindow(pop, true);
}

void ScribbleFrame::hideAllPopFrames()
{
    for (ScribblePopFrame *pop :
         {m_popPenFrame, m_popSmartEraserFrame, m_popTextFrame, m_popImageFrame}) {
        if (pop && pop->isVisible())
            pop->hide();
    }
}

QString ScribbleFrame::getPenColor()
{
    return popFrame(ScribblePopPen)->getPenColor();
}

QString ScribbleFrame::getPenStyle()
{
    return popFrame(ScribblePopPen)->getCheckedButton();
}

QString ScribbleFrame::getPenThickness()
{
    return popFrame(ScribblePopPen)->getButtonCheckedOther();
}

QString ScribbleFrame::getPenDashStyle()
{
    return popFrame(ScribblePopPen)->getPenDashStyle();
}

QString ScribbleFrame::getTextColor()
{
    return popFrame(ScribblePopText)->getPenColor();
}

QString ScribbleFrame::getTextSize()
{
    return popFrame(ScribblePopText)->getCheckedButton();
}

void ScribbleFrame::slot_popPenFrameHide()
{
    if (!m_popPenFrame)
        return;
    QMap<QString, QString> properties{
            {QStringLiteral("shape"), analyticsValue(kShapes, m_popPenFrame->recordedButton())},
            {QStringLiteral("thickness"),
             analyticsValue(kWidths, m_popPenFrame->getButtonCheckedOther())},
            {QStringLiteral("color"), colourAnalyticsValue(m_popPenFrame->getPenColor())}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_BrushButton_Click"), properties);
}

void ScribbleFrame::slot_popTextFrameHide()
{
    if (!m_popTextFrame)
        return;
    QMap<QString, QString> properties{
            {QStringLiteral("size"), analyticsValue(kTextSizes, m_popTextFrame->recordedButton())},
            {QStringLiteral("color"), colourAnalyticsValue(m_popTextFrame->getPenColor())}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_PopTextButton_Click"), properties);
}

// ---- Clicks --------------------------------------------------------------------------

void ScribbleFrame::onClickBtn(bool)
{
    if (auto *button = qobject_cast<ScribbleButton *>(sender()))
        btnClicked(button);
}

void ScribbleFrame::clickedBtn(const QString &name)
{
    btnClicked(findChild<ScribbleButton *>(name));
}

void ScribbleFrame::onSwitchScribbleModel(const QString &name)
{
    btnClicked(getScribbleButton(name));
}

void ScribbleFrame::switchToDocMode()
{
    btnClicked(findChild<ScribbleButton *>(QLatin1String(kDocButton)));
}

void ScribbleFrame::enterDocumentMode()
{
    emit signal_switchScribbleMode(false);
    m_scribbleMode = false;
    if (ScribbleRoom *room = scribbleRoom())
        room->setPenType(Scribble::PenType_Document);
    commandsMetricpost(QStringLiteral("PC_DocButton_Click"));
}

void ScribbleFrame::setDocumentMode(bool document)
{
    if (document && m_scribbleMode) {
        enterDocumentMode();
    } else if (!document && !m_scribbleMode) {
        emit signal_switchScribbleMode(true);
        m_scribbleMode = true;
    }
}

void ScribbleFrame::recordingMainBtnName(const QString &name)
{
    if (name != QLatin1String(kUndoButton) && name != QLatin1String(kRedoButton))
        m_mainButtonName = name;
}

void ScribbleFrame::reportToolChanged(const QString &name)
{
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("50"),
                           QStringLiteral("scribble"),
                           {{QStringLiteral("btn_name"), name}},
                           QStringLiteral("scribble_tool_changed:") + name,
                           0);
}

void ScribbleFrame::enterModeAndCheck(ScribbleButton *button)
{
    const QString name = button->objectName();
    if (name != QLatin1String(kSmartEraserButton))
        m_lastToolButton = button;
    const bool doc = name == QLatin1String(kDocButton);
    if (!doc && !m_scribbleMode) {
        emit signal_switchScribbleMode(true);
        m_scribbleMode = true;
    } else if (doc && m_scribbleMode) {
        enterDocumentMode();
    }
    if (button->isCheckable()) {
        for (ScribbleButton *tool : qAsConst(m_buttons))
            tool->setChecked(tool->objectName() == name);
        return;
    }
    // Picture, undo and redo: the courseware is no longer worked.
    ScribbleButton *docButton = getScribbleButton(QLatin1String(kDocButton));
    if (docButton && docButton->isChecked()) {
        docButton->setChecked(false);
        if (ScribbleButton *select = getScribbleButton(QLatin1String(kSelectButton)))
            select->setChecked(true);
    }
}

void ScribbleFrame::btnClicked(ScribbleButton *button)
{
    if (!button)
        return;
    if (!button->haveTriangle())
        hideAllPopFrames();
    const QString name = button->objectName();
    enterModeAndCheck(button);
    ScribbleRoom *room = scribbleRoom();
    if (name == QLatin1String(kSelectButton)) {
        if (room)
            room->setPenType(Scribble::PenType_Select);
        commandsMetricpost(QStringLiteral("PC_SelectButton_Click"));
    } else if (name == QLatin1String("laserButton")) {
        if (room)
            room->setPenType(Scribble::PenType_Laser);
        commandsMetricpost(QStringLiteral("PC_LaserButton_Click"));
    } else if (name == QLatin1String(kPenButton) || name == QLatin1String(kTextButton)) {
        ScribblePopFrame *pop
                = popFrame(name == QLatin1String(kPenButton) ? ScribblePopPen : ScribblePopText);
        onClickpopBtn(pop->recordedButton());
        onClickpopBtn(pop->getPenColor());
        showPopFrame(button, pop);
    } else if (name == QLatin1String(kImageButton)) {
        if (isExperienceLesson())
            onInsertImage();
        else
            showPopFrame(button, popFrame(ScribblePopImage));
    } else if (name == QLatin1String(kSmartEraserButton)) {
        const User *self = appcontext::currentUser();
        if (self && self->isStudent()) {
            onClickpopBtn(QLatin1String(kSmartEraserButton));
        } else {
            ScribblePopFrame *pop = popFrame(ScribblePopSmartErase);
            onClickpopBtn(pop->recordedButton());
            showPopFrame(button, pop);
        }
    } else if (m_context) {
        if (name == QLatin1String(kUndoButton)) {
            m_context->setCmdType(Scribble::CmdType_Undo);
            commandsMetricpost(QStringLiteral("PC_UndoButton_Click"));
        } else if (name == QLatin1String(kRedoButton)) {
            m_context->setCmdType(Scribble::CmdType_Redo);
            commandsMetricpost(QStringLiteral("PC_RedoButton_Click"));
        }
    }
    recordingMainBtnName(name);
    reportToolChanged(name);
}

void ScribbleFrame::RecoverCallPenClicked(ScribbleButton *button)
{
    hideAllPopFrames();
    if (!button)
        return;
    const QString name = button->objectName();
    enterModeAndCheck(button);
    ScribbleRoom *room = scribbleRoom();
    if (name == QLatin1String(kSelectButton)) {
        if (room)
            room->setPenType(Scribble::PenType_Select);
    } else if (name == QLatin1String("laserButton")) {
        if (room)
            room->setPenType(Scribble::PenType_Laser);
    } else if (name == QLatin1String(kPenButton)) {
        onClickpopBtn(popFrame(ScribblePopPen)->recordedButton());
    } else if (name == QLatin1String(kTextButton)) {
        onClickpopBtn(popFrame(ScribblePopText)->recordedButton());
    }
    recordingMainBtnName(name);
    reportToolChanged(name);
}

// ---- Pop-up choices ------------------------------------------------------------------

void ScribbleFrame::onClickpopBtn(const QString &name)
{
    if (name == QLatin1String("screenShotAndHideButton")) {
        screenShotAndHideButton();
        return;
    }
    applyPopChoice(name);
    reportToolChanged(name);
}

void ScribbleFrame::applyPopChoice(const QString &name)
{
    ScribbleRoom *room = scribbleRoom();
    if (const ShapeChoice *shape = findChoice(kShapes, name)) {
        const QString icon = QLatin1String(shape->icon);
        setControlButtonStyle(QLatin1String(kPenButton), icon, icon, QString());
        if (room)
            room->setPenType(shape->penType);
    } else if (QRgb colour = 0; ScribblePopFrame::paletteColor(name, &colour)) {
        if (room)
            room->SetPenColor(QColor(colour));
    } else if (const WidthChoice *width = findChoice(kWidths, name)) {
        if (room)
            room->setPenWidth(width->width);
    } else if (const DashChoice *dash = findChoice(kDashes, name)) {
        QVector<double> pattern{dash->dash, dash->gap};
        if (room)
            room->setDashPattern(pattern);
    } else if (const TextChoice *text = findChoice(kTextSizes, name)) {
        if (room) {
            room->setPenType(Scribble::PenType_Text);
            room->setFontSize(text->fontSize);
        }
    } else if (name == QLatin1String(kSmartEraserButton)) {
        if (room) {
            room->setPenType(Scribble::PenType_SmartEraser);
            room->setSmartEraserWidth(kSmartEraserWidth);
        }
        commandsMetricpost(QStringLiteral("PC_CleanButton_Click"),
                           QStringLiteral("clean_type"),
                           QStringLiteral("clean_eraser"));
    } else if (name == QLatin1String("clearButton")) {
        if (m_context)
            m_context->setCmdType(Scribble::CmdType_Clear);
        // Back to the tool used before; actions and the eraser are not tools
        // to return to.
        static const QStringList notReapplied{QLatin1String(kSmartEraserButton),
                                              QLatin1String(kImageButton),
                                              QLatin1String(kRedoButton),
                                              QLatin1String(kUndoButton)};
        if (m_lastToolButton && !notReapplied.contains(m_lastToolButton->objectName()))
            RecoverCallPenClicked(m_lastToolButton);
        commandsMetricpost(QStringLiteral("PC_CleanButton_Click"),
                           QStringLiteral("clean_type"),
                           QStringLiteral("clean_screen"));
    } else if (name == QLatin1String("scribblelocalinsertButton")) {
        onInsertImage();
        commandsMetricpost(QStringLiteral("PC_ImageButton_Click"),
                           QStringLiteral("upload_type"),
                           QStringLiteral("upload_local"));
    } else if (name == QLatin1String("qrcodeuploadButton")) {
        onScanInsertImage();
        commandsMetricpost(QStringLiteral("PC_ImageButton_Click"),
                           QStringLiteral("upload_type"),
                           QStringLiteral("upload_scan"));
    } else if (name == QLatin1String("screenShotButton")) {
        emit NotificationCenter::instance()->signal_takeSnapshot(QLatin1String(kSnapshotRequester));
        commandsMetricpost(QStringLiteral("PC_ImageButton_Click"),
                           QStringLiteral("upload_type"),
                           QStringLiteral("upload_screenshot"));
    }
}

void ScribbleFrame::screenShotAndHideButton()
{
    if (machelper::isScreenRecordingAuthorized()) {
        NotificationCenter *hub = NotificationCenter::instance();
        emit hub->signal_minimize();
        emit hub->signal_takeSnapshot(QLatin1String(kSnapshotRequester));
        commandsMetricpost(QStringLiteral("PC_ImageButton_Click"),
                           QStringLiteral("upload_type"),
                           QStringLiteral("upload_screenshot_hide"));
        reportToolChanged(QStringLiteral("screenShotAndHideButton"));
        return;
    }
    const User *self = appcontext::currentUser();
    if (self && self->isStudent())
        machelper::requestDeviceAccess(machelper::ScreenRecording);
    if (popInquiryDlgWithKey(QStringLiteral("screenShotAuthHint"),
                             QString(),
                             QStringLiteral("toOpen"),
                             QString(),
                             nullptr))
        machelper::openPrivacySettingPane(machelper::ScreenRecording);
}

void ScribbleFrame::setColor(QRgb color)
{
    popFrame(ScribblePopPen, true)->setColorButtonChecked(color);
    popFrame(ScribblePopText, true)->setColorButtonChecked(color);
    if (ScribbleRoom *room = scribbleRoom())
        room->SetPenColor(QColor(color));
    m_colorSetted = true;
}

void ScribbleFrame::setPen(const QString &colour,
                           const QString &shape,
                           const QString &width,
                           const QString &dash)
{
    qCDebug(lcScribbleFrame).noquote()
            << "ScribbleFrame::setPen" << colour << shape << width << dash;
    ScribblePopFrame *pop = popFrame(ScribblePopPen);
    pop->setPenColor(colour);
    pop->setButtonChecked(shape);
    onClickpopBtn(shape);
    pop->setButtonCheckedOther(width);
    pop->setPenDashStyle(dash);
}

void ScribbleFrame::setText(const QString &colour, const QString &size)
{
    qCDebug(lcScribbleFrame).noquote() << "ScribbleFrame::setText" << colour << size;
    ScribblePopFrame *pop = popFrame(ScribblePopText);
    pop->setPenColor(colour);
    pop->setButtonChecked(size);
}

// ---- Recovery ------------------------------------------------------------------------

void ScribbleFrame::showEvent(QShowEvent *event)
{
    FrameBase::showEvent(event);
    const User *self = appcontext::currentUser();
    if (!self || !self->isTeacher())
        QTimer::singleShot(kFirstCallDelayMs, this, &ScribbleFrame::onFirstCall);
}

template<typename Call>
void ScribbleFrame::whileEnabled(Call call)
{
    const bool disabled = !isEnabled();
    if (disabled)
        setEnabled(true);
    call();
    if (disabled)
        setEnabled(false);
}

void ScribbleFrame::onFirstCall()
{
    if (m_firstCallPending) {
        onRecoverCall();
        m_firstCallPending = false;
        return;
    }
    if (m_scribbleMode)
        return;
    // Silently in drawing mode, so that the document click below announces
    // document mode whatever the tool bar believed before.
    m_scribbleMode = true;
    if (ScribbleButton *docButton = getScribbleButton(QLatin1String(kDocButton)))
        whileEnabled([docButton] { docButton->click(); });
}

void ScribbleFrame::onRecoverCall()
{
    if (!inClass()) {
        qCDebug(lcScribbleFrame) << "ScribbleFrame::onRecoverCall:already leave room";
        return;
    }
    if (!m_colorSetted)
        setColor(getColorByName(Profile::instance()->getString(
                QStringLiteral("ui.scribble.defaultColor"), QStringLiteral("red"))));
    const QString mode = Profile::instance()->getString(QStringLiteral("ui.scribble.defaultMode"),
                                                        QStringLiteral("scribble"));
    if (mode != QLatin1String("document") && !m_docToolEnabled) {
        if (ScribbleButton *pen = getScribbleButton(QLatin1String(kPenButton)))
            whileEnabled([this, pen] { RecoverCallPenClicked(pen); });
        repaint();
        return;
    }
    if (m_docToolEnabled && m_scribbleMode)
        enterDocumentMode();
    if (ScribbleButton *docButton = getScribbleButton(QLatin1String(kDocButton)))
        whileEnabled([docButton] { docButton->click(); });
    repaint();
}

// ---- Following the page --------------------------------------------------------------

ScribbleContext *ScribbleFrame::currentPageContext()
{
    ScribbleRoom *room = scribbleRoom();
    WhiteBoardPanel *panel = roomaccess::whiteBoardPanel();
    return room && panel ? room->getContextByDocId(panel->getCurrentDisplayDocId()) : nullptr;
}

void ScribbleFrame::scribbleContextIdChanged(const QString &docId)
{
    ScribbleRoom *room = scribbleRoom();
    m_context = room ? room->getContextByDocId(docId) : nullptr;
    if (!m_context)
        return;
    if (ScribbleButton *redo = getScribbleButton(QLatin1String(kRedoButton))) {
        redo->setEnabled(m_context->getCmdState(Scribble::CmdType_Redo));
        disconnect(
                m_context, &ScribbleContext::signals_RedoStateChanged, redo, &QWidget::setEnabled);
        connect(m_context, &ScribbleContext::signals_RedoStateChanged, redo, &QWidget::setEnabled);
    }
    if (ScribbleButton *undo = getScribbleButton(QLatin1String(kUndoButton))) {
        undo->setEnabled(m_context->getCmdState(Scribble::CmdType_Undo));
        disconnect(
                m_context, &ScribbleContext::signals_UndoStateChanged, undo, &QWidget::setEnabled);
        connect(m_context, &ScribbleContext::signals_UndoStateChanged, undo, &QWidget::setEnabled);
    }
    disconnect(m_context,
               &ScribbleContext::signals_EnterTextEdit,
               this,
               &ScribbleFrame::onRoomEnteredTextEdit);
    connect(m_context,
            &ScribbleContext::signals_EnterTextEdit,
            this,
            &ScribbleFrame::onRoomEnteredTextEdit);
}

void ScribbleFrame::onRoomEnteredTextEdit()
{
    hideAllPopFrames();
    for (ScribbleButton *tool : qAsConst(m_buttons))
        tool->setChecked(tool->objectName() == QLatin1String(kTextButton));
    ScribblePopFrame *pop = popFrame(ScribblePopText);
    ScribbleRoom *room = scribbleRoom();
    if (!room)
        return;
    QString size = QStringLiteral("popTextButton_4");
    const int fontSize = room->getFontSize();
    for (const TextChoice &choice : kTextSizes) {
        if (choice.fontSize == fontSize)
            size = QLatin1String(choice.name);
    }
    pop->setButtonChecked(size);
    pop->setColorButtonChecked(room->getPenColor().rgba());
}

// ---- Pictures ------------------------------------------------------------------------

void ScribbleFrame::clickSelectSoon()
{
    if (ScribbleButton *select = getScribbleButton(QLatin1String(kSelectButton)))
        select->animateClick(kSelectClickMs);
}

void ScribbleFrame::onInsertImage()
{
    // The dialog runs an event loop, in which the page may go.
    const QPointer<ScribbleContext> context = currentPageContext();
    if (!context)
        return;
    qCDebug(lcScribbleFrame) << "ScribbleFrame::onInsertImage";
    ClientContext *client = ClientContext::clientContext;
    const QString remembered
            = client ? client->getLocalData(QStringLiteral("lastImageDirectory")) : QString();
    const QString startFolder = !remembered.isEmpty() && QFileInfo(remembered).isDir()
                                        ? remembered
                                        : StandardPath::getDesktop();
    const QString path = QFileDialog::getOpenFileName(
            roomaccess::mainWindow(),
            UISettings::soleInstance()->getString(QStringLiteral("openImage")),
            startFolder,
            QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    const QFileInfo chosen(path);
    if (path.isEmpty() || !chosen.isFile())
        return;
    const QString folder = chosen.absolutePath();
    if (client && folder != startFolder) {
        client->localData.insert(QStringLiteral("lastImageDirectory"), folder);
        client->saveLocalData();
    }
    clickSelectSoon();
    if (context)
        context->insertImage(path, true);
}

void ScribbleFrame::slot_insertImageFromScreenShot(const QString &path)
{
    ScribbleContext *context = currentPageContext();
    if (!context)
        return;
    qCDebug(lcScribbleFrame).noquote() << "ScribbleFrame::slot_insertImageFromScreenShot:" << path;
    if (path.isEmpty())
        return;
    clickSelectSoon();
    context->insertImage(path, true);
}

void ScribbleFrame::onInsertImageWithRemoteSource(QString url)
{
    ScribbleContext *context = currentPageContext();
    if (!context)
        return;
    qCDebug(lcScribbleFrame).noquote() << "ScribbleFrame::onInsertImageWithRemoteSource:" << url;
    if (url.isEmpty())
        return;
    clickSelectSoon();
    context->insertImage(url, false);
}

void ScribbleFrame::onScanInsertImage()
{
    emit NotificationCenter::instance()->signal_scanuploadshot(QLatin1String(kSnapshotRequester));
}
