#include "view/chatviews/luchatinputframe.h"

#include "utils/utility.h"
#include "view/chatviews/mychatedit.h"

LuChatInputFrame::LuChatInputFrame(QWidget *parent)
    : ChatInputFrame(parent)
{}

void LuChatInputFrame::setup()
{
    ChatInputFrame::setup();
    setStyleSheet(
            QStringLiteral("#chatinputframe{border:0px groove gray; margin: 0px 10px 0px 10px; "
                           "background-color: transparent;padding:0px 10px 0px 10px;border-color: "
                           "#2f343d;border-top-width:1px}"));
    changeStyle(true);
}

int LuChatInputFrame::getDefaultHeight() const
{
    return 50;
}

void LuChatInputFrame::changeStyle(bool showHint)
{
    if (MyChatEdit *editor = getChatEditor()) {
        editor->setStyleSheet(
                loadStyleSheet(showHint ? QStringLiteral(":/qss/scripts/lu_chat_input_box_hint.qss")
                                        : QStringLiteral(":/qss/scripts/lu_chat_input_box.qss")));
    }
}
