#pragma once

#include "view/nimboworkbench/workbenchstyledragbar.h"

class QLabel;

// A web view window's title strip: its title on the left, the workbench
// buttons on the right. GUI thread.
class ShowCefViewDragBar : public WorkbenchStyleDragBar
{
    Q_OBJECT

public:
    explicit ShowCefViewDragBar(QWidget *parent);

    void iniUi() override;
    // Null until iniUi().
    QLabel *titleLabel() const { return m_titleLabel; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    virtual void createTitleLable();

private:
    QLabel *m_titleLabel = nullptr;
};
