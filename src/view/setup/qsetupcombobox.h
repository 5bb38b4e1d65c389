#pragma once

#include <QHash>
#include <QPointer>
#include <QPushButton>

#include <memory>

class QAction;
class QButtonGroup;
class QEvent;
class QMenu;

// An entry of the device list: a checkable button whose "hovered" property
// drives its style sheet.
class ComboxListBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit ComboxListBtn(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void setHovered(bool hovered);
};

/*
 * The device list of the settings pages: a flat button showing the chosen
 * entry's text that drops down a menu of entries, each a display text with a
 * hidden data text (the device id). The current entry is the one the user
 * last picked; SetSelect() only shows an entry as chosen.
 */
class qSetupCombobox : public QPushButton
{
    Q_OBJECT

public:
    explicit qSetupCombobox(QWidget *parent = nullptr);
    ~qSetupCombobox() override;

    void addItem(const QString &text, const QString &data);
    QString getCurrentData() const;
    QString getCurrentText() const;
    void clear();
    void SetSelect(const QString &data);

public Q_SLOTS:
    void menuAboutToShow();
    void menuTriggered(QAction *action);

Q_SIGNALS:
    // The user picked an entry from the menu.
    void signal_currentIndexChanged();

private:
    // Parentless, as a pop-up; deleted with the combo box.
    std::unique_ptr<QMenu> m_menu;
    QButtonGroup *m_group = nullptr;
    QPointer<QPushButton> m_current;
    QHash<QPushButton *, QString> m_dataByButton;
    QHash<QString, QPushButton *> m_buttonByData;
};
