#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

/*
 * The members tab of the large-class side panel's title bar: the member count
 * as text, a selected or plain text colour and a red dot that asks the
 * teacher to look at the list. Nothing is built before setup(). GUI thread.
 */
class TabBtnMemberListView : public QFrame
{
    Q_OBJECT

public:
    explicit TabBtnMemberListView(QWidget *parent = nullptr);

    void setup();
    void setMemberCoutText(const QString &text);
    QString memberCountText() const;
    void setBtnSelect(bool select);
    bool isTabSelect() const { return m_tabSelected; }
    void displayRedDotTip(bool show);
    bool isRedDotShown() const;

public Q_SLOTS:
    void slotButtonClicked(bool checked);

Q_SIGNALS:
    // Always true: the panel tells this tab from the chat tab by it.
    void sigMemberlistTabClicked(bool);

private:
    int m_scale = 1;
    bool m_tabSelected = false;
    QPushButton *m_tabButton = nullptr;
    QLabel *m_redDot = nullptr;
};
