#pragma once

#include "view/common/framebaseex.h"

#include <QList>
#include <QRgb>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The four pop-ups of the whiteboard tool bar; the values are the ones the
// tool bar passes.
enum ScribblePopType : int {
    ScribblePopPen = 1,
    ScribblePopText = 2,
    ScribblePopSmartErase = 3,
    ScribblePopImage = 4,
};

/*
 * A small floating pop-up next to a tool button of the whiteboard tool bar:
 * the pen's shapes, dash styles, widths and colours, the text's sizes and
 * colours, the smart eraser and clearing, or the picture sources. It only
 * offers buttons and remembers the choices, by the buttons' object names;
 * every click reaches the tool bar as signal_popBtnClick with the button's
 * name, emitted before the choice is recorded. Setting a choice from code
 * emits and reports nothing. The tool bar places and shows it. GUI thread.
 */
class ScribblePopFrame : public FrameBaseEx
{
    Q_OBJECT

public:
    ScribblePopFrame(ScribblePopType type, QWidget *parent);

    ScribblePopType popType() const { return m_popType; }

    // The main choice (shape, text size, eraser or picture source).
    void setButtonChecked(const QString &name);
    // The first main button checked now, read from the buttons.
    QString getCheckedButton() const;
    // The recorded main choice, also of buttons that never show checked.
    QString recordedButton() const { return m_checkedButton; }
    // The second choice, the pen width.
    void setButtonCheckedOther(const QString &name);
    QString getButtonCheckedOther() const { return m_checkedOtherButton; }
    // A colour by its button's name; a name the pop-up lacks gives white.
    void setPenColor(const QString &name);
    QString getPenColor() const { return m_penColor; }
    // A dash style by its button's name; a name the pop-up lacks gives solid.
    void setPenDashStyle(const QString &name);
    QString getPenDashStyle() const { return m_penDashStyle; }
    // A colour by its value; one outside the palette gives white.
    void setColorButtonChecked(unsigned int argb);

    // The palette's button name of argb ("popWhiteButton" outside it).
    static QString colorButtonName(unsigned int argb);
    // The colour of a palette button; false for a name outside the palette.
    static bool paletteColor(const QString &name, QRgb *argb);

Q_SIGNALS:
    void signal_popBtnClick(const QString &name);
    // Hidden because a window other than the tool bar became active.
    void signal_hide();

public Q_SLOTS:
    void onClickBtn(bool checked);
    void onClickBtnOther(bool checked);
    void slot_colorBtnClicked(QAbstractButton *button);
    void slot_dashStyleBtnClicked(QAbstractButton *button);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPenLayout(QVBoxLayout *layout);
    void buildTextLayout(QVBoxLayout *layout);
    void buildColumnLayout(QVBoxLayout *layout);
    bool hasScanUpload() const;

    QPushButton *
    createControlTextButton(const QString &name, const QString &text, const QString &tooltipKey);
    QPushButton *createControlIconButton(const QString &name,
                                         const QString &icon,
                                         const QString &tooltipKey,
                                         bool other);
    QPushButton *
    createColorButton(const QString &name, const QString &icon, const QString &tooltipKey);
    QPushButton *createIconButton(const QString &name,
                                  const QString &icon,
                                  const QString &tooltipKey,
                                  int width,
                                  int height);
    QLabel *createSeparatorLabel();
    QHBoxLayout *createSeparatorLayout();
    QHBoxLayout *createDashLineLayout();
    QVBoxLayout *createColorLayout();
    QHBoxLayout *createRow(const QList<QPushButton *> &buttons);
    void addSeparatorBlock(QVBoxLayout *layout);
    // Common to the builders: name, no focus, fixed size, the tooltip.
    void prepareButton(QPushButton *button, const QString &name, const QString &tooltipKey);
    // Records name and checks the descendant button of that name, else the
    // fallback's; nothing checked when neither is there.
    QString checkNamedOrFallback(const QString &name, const QString &fallback);
    void reportChange(const QString &name);

    QList<QPushButton *> m_mainButtons;
    QList<QPushButton *> m_otherButtons;
    ScribblePopType m_popType;
    QString m_checkedButton;
    QString m_checkedOtherButton;
    int m_frameWidth = 0;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    QString m_penColor;
    QString m_penDashStyle;
    QFrame *m_contentFrame = nullptr;
    QButtonGroup *m_dashStyleGroup = nullptr;
};
