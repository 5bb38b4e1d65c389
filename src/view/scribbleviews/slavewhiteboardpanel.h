#pragma once

#include "view/scribbleviews/whiteboardpanel.h"

// The whiteboard panel of a participant who follows the teacher's board.
class SlaveWhiteboardPanel : public WhiteBoardPanel
{
    Q_OBJECT

public:
    using WhiteBoardPanel::WhiteBoardPanel;
};
