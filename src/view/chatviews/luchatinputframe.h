#pragma once

#include "view/chatviews/chatinputframe.h"

// The chat input bar of the light skin: its own frame and editor styles and
// a lower bar. GUI thread.
class LuChatInputFrame : public ChatInputFrame
{
    Q_OBJECT

public:
    explicit LuChatInputFrame(QWidget *parent = nullptr);

    void setup() override;
    int getDefaultHeight() const override;
    // The editor's look with the hint showing (true) or with text.
    void changeStyle(bool showHint);
};
