#include "view/chatviews/noticeedit.h"

#include "utils/utility.h"

#include <QTextDocument>

NoticeEdit::NoticeEdit(QWidget *parent)
    : CustomEdit(parent)
{
    setObjectName(QStringLiteral("notice_edit"));
}

void NoticeEdit::enableInputMode(bool on)
{
    // The same look with or without text, so CustomEdit's own switch keeps it.
    const QString style
            = loadStyleSheet(on ? QStringLiteral(":/qss/scripts/notice_input_box.qss")
                                : QStringLiteral(":/qss/scripts/notice_input_box_hint.qss"));
    setCustomStyleSheet(style, style);
    simDisableEdit(!on);
    if (on)
        setCursorToEnd();
    else
        setCursorToHome();
}

QString NoticeEdit::getResultText() const
{
    return toPlainText().trimmed();
}

void NoticeEdit::onTextChanged()
{
    Q_EMIT inputChanged(toPlainText().length(), document()->blockCount());
}
