#pragma once

#include <QTextEdit>

/*
 * A plain-text editor with a length limit and a hint shown while it is empty.
 * Text beyond the limit is cut back at the cursor, where it was typed or
 * pasted; then onTextChanged() runs.
 */
class CustomEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit CustomEdit(QWidget *parent = nullptr);

    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }

    // The style sheet while the hint shows, and while there is text.
    void setCustomStyleSheet(const QString &hintStyle, const QString &normalStyle);
    void setHintText(const QString &text);
    void setLineHeight(int height);
    // Looks editable but takes no input: read-only, no cursor, keys ignored.
    void simDisableEdit(bool disable);
    void setCursorToEnd();
    void setCursorToHome();

protected:
    // Runs after each change, once the limit holds.
    virtual void onTextChanged() {}

    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void handleTextChanged();
    void applyStyle();
    void applyLineHeight();

    int m_maxLength = 2000;
    int m_lineHeight = 0;
    bool m_disabled = false;
    bool m_changing = false;
    QString m_hintStyle;
    QString m_normalStyle;
};
