#pragma once

#include "view/common/framebase.h"

#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QVector>

class QFrame;
class ScribbleButton;
class ScribbleContext;
class ScribblePopFrame;
class ScribbleRoom;

/*
 * The whiteboard tool bar: the narrow vertical bar of tool buttons with which
 * the teacher, and a student who may draw, choose what the mouse does on the
 * whiteboard (work the courseware, select, point, draw, write, insert a
 * picture, erase, undo, redo). A translucent tool window floating over the
 * class board, shaped to its bar. It does not draw: clicks and pop-up
 * choices become settings of the whiteboard room and commands of the
 * current page's drawing context. The class board makes one, and the
 * screen-share layer a second, draggable one.
 *
 * scribbleframe.cpp: construction, layout, state, enabling and checking.
 * scribbleframe_commands.cpp: what clicks and pop-up choices do, pictures,
 * the recovery after joining and following the page shown. GUI thread.
 */
class ScribbleFrame : public FrameBase
{
    Q_OBJECT

public:
    explicit ScribbleFrame(QWidget *parent);
    ~ScribbleFrame() override;

    // Builds (once) and lays out the buttons of the profile's list and
    // connects to the application.
    void setup();
    // Detaches from the application's signals and drops the pop-ups.
    void reset();
    void supportDrag(bool support);
    void setVisible(bool visible) override;

    // Only when set before setup() is there an image button.
    bool hasImageButton = true;

    // The room the tool bar drives, handed over by the board that shows it.
    void setScribbleRoom(ScribbleRoom *room);
    ScribbleRoom *scribbleRoom();

    // ---- Enabling and checking ----
    void setBtnEnable(const QString &name, bool enabled);
    void setSelectEnable(bool enabled);
    void setLaserEnable(bool enabled);
    void setPenEnable(bool enabled);
    void setImageEnable(bool enabled);
    void setTextEnable(bool enabled);
    void setSmartEraserEnable(bool enabled);
    void setUndoEnable(bool enabled);
    void setRedoEnable(bool enabled);
    void setDrawEnable(bool enabled);
    void setDocEnable(bool enabled);
    bool isDocEnabled() const { return m_docToolEnabled; }
    // Take effect on the next turn of the event loop.
    void setDocChecked(bool checked);
    void setPenChecked(bool checked);
    // Shows a state decided elsewhere: no room setting, no signal.
    void setBtnChecked(const QString &name, bool checked);
    // Shows or hides the button.
    void enableButton(const QString &name, bool visible);

    // ---- Queries ----
    void getCheckedBtn(QString &out) const { out = m_mainButtonName; }
    bool isDocBtnChecked() const;
    bool isPenBtnChecked() const;
    bool isScribbleMode() const { return m_scribbleMode; }
    bool isColorSettedFromNet() const { return m_colorSettedFromNet; }
    void setColorSettedFromNetValue(bool fromNet) { m_colorSettedFromNet = fromNet; }
    // The pen and text pop-ups' records, by button name ("popRedButton",
    // "popPenButton", "popRudeButton_2" ...).
    QString getPenColor();
    QString getPenStyle();
    QString getPenThickness();
    QString getPenDashStyle();
    QString getTextColor();
    QString getTextSize();
    ScribbleButton *getScribbleButton(const QString &name) const;
    // "red", "blue", "yellow", "green", "white"; anything else black.
    static QRgb getColorByName(const QString &name);

    // ---- Tool commands ----
    void btnClicked(ScribbleButton *button);
    // Chooses the tool of that button name, as a click on it would.
    virtual void clickedBtn(const QString &name);
    void onSwitchScribbleModel(const QString &name);
    void switchToDocMode();
    void setDocumentMode(bool document);
    void recordingMainBtnName(const QString &name);
    void hideAllPopFrames();
    void setColor(QRgb color);
    // Records colour, width and dash in the pen pop-up; only the shape
    // reaches the room.
    void
    setPen(const QString &colour, const QString &shape, const QString &width, const QString &dash);
    // Records both in the text pop-up; nothing reaches the room.
    void setText(const QString &colour, const QString &size);
    void RecoverCallPenClicked(ScribbleButton *button);

    // The buttons' side for the main window's screen of that height.
    static int buttonSideFor(int screenHeight);
    // Tests: the screen height the next tool bars are made for (0: the
    // main window's screen).
    static void setScreenHeightForTesting(int height);

public Q_SLOTS:
    void scribbleContextIdChanged(const QString &docId);
    void onInsertImageWithRemoteSource(QString url);
    void slot_insertImageFromScreenShot(const QString &path);
    void enableUserOperate(bool enabled);
    void enable(bool enabled);
    void slot_setBtnChecked(QString name, bool checked);
    void onClickBtn(bool checked);
    void onClickpopBtn(const QString &name);
    void showPopFrame(ScribbleButton *button, ScribblePopFrame *pop);
    void onRoomEnteredTextEdit();
    void onFirstCall();
    void onRecoverCall();
    void onInsertImage();
    void onScanInsertImage();
    void slot_popPenFrameHide();
    void slot_popTextFrameHide();

Q_SIGNALS:
    void signal_setBtnChecked(QString name, bool checked);
    // true leaving document mode for a drawing tool, false back to it.
    void signal_switchScribbleMode(bool drawing);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createButtons();
    ScribbleButton *createControlButton(const QString &objectName,
                                        const QString &icon,
                                        const QString &disabledIcon,
                                        const QString &tooltipKey);
    void setControlButtonStyle(const QString &objectName,
                               const QString &icon,
                               const QString &disabledIcon,
                               const QString &tooltipKey);
    QWidget *createLineWidget(int length);
    QWidget *createDocLineWidget();
    void connectApplication();
    void disconnectApplication();

    // The pop-up of that type, made on first need; withHide also connects
    // its signal_hide (pen and text only).
    ScribblePopFrame *popFrame(int type, bool withHide = false);
    ScribbleContext *currentPageContext();
    // The parts of a click both the click and the recovery run.
    void enterModeAndCheck(ScribbleButton *button);
    void enterDocumentMode();
    void applyPopChoice(const QString &name);
    void reportToolChanged(const QString &name);
    void clickSelectSoon();
    void screenShotAndHideButton();
    // Runs call with the tool bar enabled for it.
    template<typename Call>
    void whileEnabled(Call call);

    QVector<ScribbleButton *> m_buttons;
    QFrame *m_containerFrame = nullptr;
    QFrame *m_buttonFrame = nullptr;
    // The separator lines of the current layout, replaced with it.
    QVector<QPointer<QWidget>> m_lines;
    ScribblePopFrame *m_popPenFrame = nullptr;
    ScribblePopFrame *m_popTextFrame = nullptr;
    ScribblePopFrame *m_popSmartEraserFrame = nullptr;
    ScribblePopFrame *m_popImageFrame = nullptr;
    QPointer<ScribbleRoom> m_room;
    QPointer<ScribbleContext> m_context;
    bool m_firstCallPending = true;
    bool m_colorSetted = false;
    bool m_colorSettedFromNet = false;
    bool m_smallScreen = false;
    ScribbleButton *m_lastToolButton = nullptr;
    bool m_dragging = false;
    QPoint m_pressPoint;
    bool m_dragSupported = false;
    QString m_mainButtonName;
    bool m_scribbleMode = false;
    bool m_docToolEnabled = false;
};
