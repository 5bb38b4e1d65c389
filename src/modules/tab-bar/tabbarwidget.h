#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QScrollArea;
class TabBarShadow;
class TabContainerWidget;
class TabItemWidget;

/*
 * The teacher's document tab bar: a narrow vertical strip with one tall tab
 * per open document, keyed by the document's file path and titled with its
 * file name, an add button on top that asks for a new whiteboard, and
 * previous and next buttons at the foot that scroll the tabs when they do
 * not fit. The first tab added to an empty bar cannot be closed from the
 * bar, so the default whiteboard stays.
 *
 * Only the user's acts are announced: a click on a tab (signal_currentChanged),
 * on a tab's close button (signal_tabClose, after the tab went) and on the
 * add button (signal_newWhiteBoard). The board's own calls are quiet.
 * GUI thread.
 */
class TabBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TabBarWidget(QWidget *parent = nullptr);
    ~TabBarWidget() override;

    static constexpr int maxTabs = 50;
    static constexpr int scrollStep = 200;

    // False, and nothing changes, when a tab with this id exists.
    bool addTab(const QString &id, const QString &title, bool makeCurrent);
    // Selects the tab and scrolls it into view; an unknown id leaves every
    // tab unselected and keeps the current id.
    bool setCurrentTab(const QString &id);
    // Removes the first tab with this id; the last tab becomes current.
    bool removeTab(const QString &id);
    QString currentTab() const;
    int count() const;
    // Removes every tab; the current id stays as it was.
    void clear();

Q_SIGNALS:
    void signal_currentChanged(QString id);
    void signal_tabClose(QString id);
    void signal_newWhiteBoard();

public Q_SLOTS:
    // Removes the tab, then tells the owner.
    void slot_tabClose(QString id);

protected Q_SLOTS:
    void addButtonClicked();
    void prevButtonClicked();
    void nextButtonClicked();
    void itemClicked();
    void scrollValueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *makeButton(const QString &objectName, const QSize &size, const QString &style);
    void scrollBy(int step, const char *button);
    void updateHeight();

    QList<TabItemWidget *> m_tabs;
    QString m_currentId;
    int m_currentIndex = 0;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    TabContainerWidget *m_container = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    TabBarShadow *m_shadow = nullptr;
};
