#include "playbackchangechannelpopupview.h"

playbackChangeChannelPopupView::playbackChangeChannelPopupView(QWidget *parent,
                                                               int lineCount,
                                                               int currentIndex)
    : QDialog(parent)
    , m_lineCount(lineCount)
    , m_currentIndex(currentIndex)
{
    setAttribute(Qt::WA_DeleteOnClose);
}
