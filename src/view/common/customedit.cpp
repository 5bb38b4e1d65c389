#include "customedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

CustomEdit::CustomEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setAcceptDrops(false);
    connect(this, &QTextEdit::textChanged, this, &CustomEdit::handleTextChanged);
}

void CustomEdit::setCustomStyleSheet(const QString &hintStyle, const QString &normalStyle)
{
    m_hintStyle = hintStyle;
    m_normalStyle = normalStyle;
    applyStyle();
}

void CustomEdit::setHintText(const QString &text)
{
    setPlaceholderText(text);
}

void CustomEdit::setLineHeight(int height)
{
    m_lineHeight = height;
    applyLineHeight();
}

void CustomEdit::simDisableEdit(bool disable)
{
    m_disabled = disable;
    setReadOnly(disable);
    setCursorWidth(disable ? 0 : 1);
}

void CustomEdit::setCursorToEnd()
{
    moveCursor(QTextCursor::End);
}

void CustomEdit::setCursorToHome()
{
    moveCursor(QTextCursor::Start);
}

void CustomEdit::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText())
        insertPlainText(source->text());
}

void CustomEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_disabled) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CustomEdit::handleTextChanged()
{
    if (m_changing)
        return;
    m_changing = true;
    const int excess = document()->characterCount() - 1 - m_maxLength;
    if (excess > 0) {
        QTextCursor cursor = textCursor();
        const int end = cursor.position();
        cursor.setPosition(qMax(0, end - excess));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
    applyLineHeight();
    applyStyle();
    m_changing = false;
    onTextChanged();
}

void CustomEdit::applyStyle()
{
    if (m_hintStyle.isEmpty() && m_normalStyle.isEmpty())
        return;
    const QString &style = document()->isEmpty() ? m_hintStyle : m_normalStyle;
    if (styleSheet() != style)
        setStyleSheet(style);
}

void CustomEdit::applyLineHeight()
{
    // Text set from outside starts with a plain format; typed text keeps the
    // format of its block.
    if (m_lineHeight <= 0 || document()->firstBlock().blockFormat().lineHeight() == m_lineHeight)
        return;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}
