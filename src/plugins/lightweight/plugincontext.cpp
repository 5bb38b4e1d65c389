#include "plugincontext.h"

#include "view/classboard/classboard.h"

void PluginContext::attachClassBoard(ClassBoard *board)
{
    m_classBoard = board;
}

ClassBoard *PluginContext::classBoard() const
{
    return m_classBoard;
}
