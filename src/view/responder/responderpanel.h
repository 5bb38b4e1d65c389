#pragma once

#include "view/common/basedragframeex.h"

class QLabel;
class QPushButton;

/*
 * The responder's small window: a title, a line of text and one action
 * button (the teacher's start, the student's answer). The controllers fill
 * it in and listen to the button. A tool window of its own that deletes
 * itself when closed.
 */
class ResponderPanel : public BaseDragFrameEx
{
    Q_OBJECT

public:
    explicit ResponderPanel(QWidget *parent, bool closable);

    void setText(const QString &text);
    QString text() const;
    // An empty text hides the button.
    void setActionText(const QString &text);
    void setActionEnabled(bool enabled);
    QPushButton *actionButton() const { return m_action; }

protected:
    void setSelfDefineLayout(QFrame *content) override;

private:
    QLabel *m_text = nullptr;
    QPushButton *m_action = nullptr;
};
