#pragma once

#include "view/scribbleviews/whiteboardpanel.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>

// The whiteboard panel of a participant who follows the teacher's board: it
// also remembers the last page it was asked to show.
class SlaveWhiteboardPanel : public WhiteBoardPanel
{
    Q_OBJECT

public:
    using WhiteBoardPanel::WhiteBoardPanel;
    ~SlaveWhiteboardPanel() override;

    QString lastShownDocId() const { return m_lastShownDocId; }
    int lastShownPage() const { return m_lastShownPage; }

public Q_SLOTS:
    // Recorded even when the page is not shown (room not entered, another
    // document current).
    void showPage(const QString &docId, int page) override;
    void reset() override;

private:
    QString m_lastShownDocId;
    int m_lastShownPage = -1;
    // Pages per document; nothing fills it yet, a reset empties it.
    QHash<QString, QSharedPointer<QList<int>>> m_pagesByDoc;
};
