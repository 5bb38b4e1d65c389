#pragma once

#include "view/common/framebase.h"
#include "view/common/windowshape.h"

#include <QRgb>
#include <QString>

// The whiteboard tool bar over the class board's content.
class ScribbleFrame : public FrameBase
{
    Q_OBJECT

public:
    // A floating tool window over the board, as the tool bar always is.
    explicit ScribbleFrame(QWidget *parent)
        : FrameBase(parent)
    {
        setObjectName(QStringLiteral("ScribbleFrame"));
        setAttribute(Qt::WA_TranslucentBackground);
        SetTrackVisible(true, false);
        setAttribute(Qt::WA_AlwaysShowToolTips);
        // Placed over the whole slide: it shows, and takes clicks on, its
        // buttons alone.
        WindowShape::follow(this);
    }

    virtual void setup() {}
    virtual void reset() {}

    // The tool bar's state as the class board sets it: the pen colour (and
    // whether the teacher chose it), the document tool (operating the
    // courseware) and the drawing tools.
    void setColor(QRgb color) { m_color = color; }
    QRgb color() const { return m_color; }
    void setColorSettedFromNetValue(bool fromNet) { m_colorFromNet = fromNet; }
    bool isColorSettedFromNetValue() const { return m_colorFromNet; }
    void setDocEnable(bool enabled) { m_docEnabled = enabled; }
    bool isDocEnabled() const { return m_docEnabled; }
    void setDocChecked(bool checked) { m_docChecked = checked; }
    bool isDocChecked() const { return m_docChecked; }
    void setDrawEnable(bool enabled) { m_drawEnabled = enabled; }
    bool isDrawEnabled() const { return m_drawEnabled; }
    void setPenChecked(bool checked) { m_penChecked = checked; }
    bool isPenChecked() const { return m_penChecked; }

    // The pen and text choices, by the names of their pop-up buttons
    // ("popRedButton", "popPenButton", "popRudeButton_2" ...): what the
    // whiteboard panel carries between the class tool bar and the screen
    // share's.
    virtual void
    setPen(const QString &colour, const QString &shape, const QString &width, const QString &dash)
    {
        m_penColour = colour;
        m_penShape = shape;
        m_penWidth = width;
        m_penDash = dash;
    }
    virtual void setText(const QString &colour, const QString &size)
    {
        m_textColour = colour;
        m_textSize = size;
    }
    QString getPenColor() const { return m_penColour; }
    QString getPenStyle() const { return m_penShape; }
    QString getPenThickness() const { return m_penWidth; }
    QString getPenDashStyle() const { return m_penDash; }
    QString getTextColor() const { return m_textColour; }
    QString getTextSize() const { return m_textSize; }
    // Chooses the tool of that button name, as a click on it would.
    virtual void clickedBtn(const QString &name) { Q_UNUSED(name) }

public Q_SLOTS:
    virtual void scribbleContextIdChanged(const QString &contextId) { Q_UNUSED(contextId) }

Q_SIGNALS:
    void signal_setBtnChecked(QString name, bool checked);
    void signal_switchScribbleMode(bool on);

private:
    QRgb m_color = 0;
    bool m_colorFromNet = false;
    bool m_docEnabled = false;
    bool m_docChecked = false;
    bool m_drawEnabled = false;
    bool m_penChecked = false;
    QString m_penColour;
    QString m_penShape;
    QString m_penWidth;
    QString m_penDash;
    QString m_textColour;
    QString m_textSize;
};
