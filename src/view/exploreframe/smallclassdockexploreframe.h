#pragma once

#include "view/exploreframe/floatexploreframe.h"

#include <QPointer>
#include <QString>
#include <QToolButton>

class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class SmallClassDockExploreFrameButton;
class StudentGroupDialog;

/*
 * The teacher's tool bar of one-to-N and small classes, docked to the board's
 * right edge: a column of icon-and-text buttons (cloud box, note board,
 * screen share, save board, student grouping, tool case) behind a handle.
 * Collapsed it shows the icons only; the handle slides it open to the left
 * so that the texts show. Students and assistants get no buttons.
 *
 * It keeps the floating tool bar's window, pop-up bookkeeping and class
 * wiring, follows the class status (the tool case and its guide mark, the
 * note board; at class end it closes the grouping window and hides itself)
 * and owns the student grouping window it opens. GUI thread.
 */
class SmallClassDockExploreFrame : public FloatExploreFrame
{
    Q_OBJECT

public:
    explicit SmallClassDockExploreFrame(QWidget *parent = nullptr);
    ~SmallClassDockExploreFrame() override;

    void setup() override;
    void reset() override;
    // The collapsed width: the handle and the icon column.
    int getDefaultWidth() override;
    // The expanded width: the handle and a whole button.
    int getMaxWidth() const;
    bool isExpend() const;
    void expendSeparatorLabel(bool expanded);
    // A control-bar button without parent, its tooltip and text the text of
    // textKey, its images ":/icon/images/<icon>.png" and "<icon>_hover.png".
    SmallClassDockExploreFrameButton *createControlButton(const QString &name,
                                                          const QString &icon,
                                                          const QString &textKey,
                                                          bool checkable);
    // The open grouping window; null while none is.
    StudentGroupDialog *studentGroupDialog() const;
    // The grouping page's address for the current class and user.
    static QString studentGroupUrl();

    // True while the docked bar stands expanded: its buttons then show their
    // texts, so they need no tooltips.
    static bool expend;

public Q_SLOTS:
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void slot_toolCaseHidden();
    void slot_saveBoardHidden();
    void slot_clickToolCaseBtn();
    void slot_saveBlackBoardClicked();
    void slot_expendBar();
    void slot_collapseBar();
    void slot_openNoteBoard();
    void slot_studentGroupBtnClicked();
    void slot_expendBarFinished();
    void slot_expendBtnClicked();

protected:
    QFrame *setupControlBar() override;

private:
    // Slides the container to width, its right edge where it is.
    void slideTo(int width);
    SmallClassDockExploreFrameButton *toolCaseButton() const;

    QPropertyAnimation *m_slide = nullptr;
    QPointer<StudentGroupDialog> m_studentGroupDialog;
};

/*
 * A tool button with an icon and a text side by side, the icon swapping
 * between a normal and a hover image, and an optional small red mark on the
 * icon or the text (a tool's guide mark). A checked button keeps its hover
 * look until it is unchecked through setChecked() of this class.
 */
class SmallClassDockExploreFrameButton : public QToolButton
{
    Q_OBJECT

public:
    enum MarkLabelPosition {
        MarkOnIcon = 0,
        MarkOnText = 1,
    };

    explicit SmallClassDockExploreFrameButton(QWidget *parent);

    void setImage(const QString &normal, const QString &hover);
    // The text beside the icon, and the button's accessible name.
    void setText(const QString &text);
    void showText(bool show);
    void setMarkLabelPosition(MarkLabelPosition position);
    void setMarkLabelVisible(bool visible);
    bool isMarkLabelVisible() const;
    // Unchecking restores the normal look first, which a hover left behind
    // on a checked button.
    void setChecked(bool checked);

protected:
    bool event(QEvent *event) override;

private:
    QHBoxLayout *makeMarkLayout() const;
    void showImage(const QString &path);
    void setTextHighlighted(bool highlighted);

    QString m_normalImage;
    QString m_hoverImage;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QLabel *m_markLabel = nullptr;
    QHBoxLayout *m_markLayout = nullptr;
};
