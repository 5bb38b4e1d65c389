#include "view/scribbleviews/slavewhiteboardpanel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSlavePanel, "classdesk.view.whiteboardpanel")

SlaveWhiteboardPanel::~SlaveWhiteboardPanel()
{
    qCInfo(lcSlavePanel) << "life-cycle:SlaveWhiteboardPanel::~SlaveWhiteboardPanel";
}

void SlaveWhiteboardPanel::showPage(const QString &docId, int page)
{
    WhiteBoardPanel::showPage(docId, page);
    m_lastShownDocId = docId;
    m_lastShownPage = page;
}

void SlaveWhiteboardPanel::reset()
{
    WhiteBoardPanel::reset();
    m_lastShownDocId.clear();
    m_lastShownPage = -1;
    m_pagesByDoc.clear();
}
