#pragma once

#include "modules/note_board/noteboardpanel.h"

/*
 * A student's copy of the teacher's note board: no close button and no
 * scroll bar of its own; it scrolls where the teacher's panel scrolls,
 * scaled by the ratio of the two panels' sizes. GUI thread.
 */
class StudentNoteBoardPanel : public NoteBoardPanel
{
    Q_OBJECT

public:
    explicit StudentNoteBoardPanel(QWidget *parent);

    void setCurrentDoc(const QString &docId, int page) override;
    void setScrollRatio(float ratio) override { m_scrollRatio = ratio; }
    float scrollRatio() const { return m_scrollRatio; }
    // Scrolls to v times the ratio; h is not used.
    void setScrollOffset(int h, int v) override;

private:
    float m_scrollRatio = 1.0f;
};
