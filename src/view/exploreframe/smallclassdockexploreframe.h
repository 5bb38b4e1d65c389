#pragma once

#include "view/exploreframe/floatexploreframe.h"

#include <QString>
#include <QToolButton>

class QHBoxLayout;
class QLabel;

// The tool bar of one-to-N and small classes, docked to the board's right edge.
class SmallClassDockExploreFrame : public FloatExploreFrame
{
    Q_OBJECT

public:
    using FloatExploreFrame::FloatExploreFrame;

    // True while the docked bar stands expanded: its buttons then show their
    // texts, so they need no tooltips.
    static bool expend;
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
