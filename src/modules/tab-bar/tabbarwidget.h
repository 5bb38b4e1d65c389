#pragma once

#include <QString>
#include <QWidget>

class QTabBar;
class QToolButton;

/*
 * The teacher's document tab bar: one tab per open document, keyed by the
 * document's file path and showing its file name (also as tool tip), and a
 * button that asks for a new whiteboard. The first tab has no close button,
 * so the default whiteboard stays. Choosing or closing a tab by hand is
 * announced; changes made by the board through setCurrentTab are not.
 */
class TabBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TabBarWidget(QWidget *parent = nullptr);

    // False, and nothing changes, when a tab with filePath exists.
    bool addTab(const QString &filePath, const QString &name, bool current);
    void setCurrentTab(const QString &filePath);
    QString currentTab() const;
    void removeTab(const QString &filePath);
    void clear();
    int count() const;
    int indexOf(const QString &filePath) const;

Q_SIGNALS:
    void signal_currentChanged(const QString &filePath);
    void signal_tabClose(const QString &filePath);
    void signal_newWhiteBoard();

private:
    QString pathAt(int index) const;

    QTabBar *m_tabs = nullptr;
    QToolButton *m_newWhiteBoard = nullptr;
    // Set while the board changes the tabs, whose changes are not announced.
    bool m_quiet = false;
};
