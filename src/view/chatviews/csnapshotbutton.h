#pragma once

#include "view/smallclasschatview/smallclasschatpopview.h"
#include "view/snapshootview/snappopupmenu.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

/*
 * The chat input's snapshot button. When the pointer enters it, an enabled
 * button offers the small snapshot pop-up ("Hide window", "Snapshot") above
 * itself, except in a large class whose main window is not sharing its
 * screen (there a click takes the snapshot). The pop-up is the button's
 * child and deletes itself when closed; the button makes a new one then.
 * The Space key does not click the button. GUI thread.
 */
class CSnapshotButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CSnapshotButton(QWidget *parent = nullptr);

    SmallclassChatPopView *popView() const { return m_popView; }

protected:
    void enterEvent(QEvent *event) override;

private:
    void showPopView();
    void createPopView();

    QPointer<SmallclassChatPopView> m_popView;
};

/*
 * The one-to-one chat's snapshot button: when the pointer enters it, an
 * enabled button opens the menu "Snapshot" / "Scan upload" above itself.
 * GUI thread.
 */
class CSnapshotButtonFor1VS1 : public QPushButton
{
    Q_OBJECT

public:
    explicit CSnapshotButtonFor1VS1(QWidget *parent = nullptr);

    SnappopupMenu *popMenu() const { return m_popMenu; }

protected:
    void enterEvent(QEvent *event) override;

private:
    void showPopView();
    void createPopMenu();

    QPointer<SnappopupMenu> m_popMenu;
};

// Swallows the Space key on the snapshot buttons, which would click them.
class ClickFilter : public QObject
{
    Q_OBJECT

public:
    explicit ClickFilter(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The application's one filter, made by the first CSnapshotButton.
extern QPointer<ClickFilter> clickFilter;
