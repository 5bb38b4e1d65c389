#include "view/chatviews/mychatedit.h"

#include "view/common/uisettings.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcChatEdit, "classdesk.chat")
} // namespace

MyChatEdit::MyChatEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptRichText(false);
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reset();
}

void MyChatEdit::reset()
{
    qCInfo(lcChatEdit) << "MyChatEdit::reset";
    clear();
    setState(false, "waitjoinclassroom");
}

void MyChatEdit::onChatLogInSuccess()
{
    setState(true, "chatinputhint");
}

void MyChatEdit::onChatDisconnect()
{
    setState(false, "waitjoinclassroom");
}

void MyChatEdit::onChatMuted(bool muted)
{
    if (muted)
        setState(false, "chatMuteOneing");
    else
        setState(true, "chatinputhint");
}

void MyChatEdit::setState(bool enabled, const char *hintKey)
{
    setEnabled(enabled);
    setPlaceholderText(UISettings::soleInstance()->getString(QString::fromLatin1(hintKey)));
}
