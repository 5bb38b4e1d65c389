#pragma once

#include "view/common/framebase.h"

#include <QPoint>
#include <QStackedLayout>
#include <QString>

/*
 * The floating window that shows one picture of the class at a larger size.
 * The caller deletes the previous viewer before it opens a new one, so one
 * viewer is shown at a time per caller. Skeleton: the download, fitting and
 * the zoom, rotate and save tools come with the viewer itself; until then
 * showImage shows nothing. GUI thread.
 */
class SnapImageViewer : public FrameBase
{
    Q_OBJECT

public:
    SnapImageViewer(QWidget *parent, const QString &url);

    // The picture at url, cached under url and name; width and height are
    // the caller's and not used.
    void showImage(const QString &url, const QString &name, int width, int height);

    QString pictureUrl() const { return m_url; }

private:
    QString m_url;
};

/*
 * A stacked layout that shows all its widgets at once, each one over the
 * others at its preferred size, placed by its own alignment within the
 * layout's area and then shifted by its own offset: the viewer floats its
 * close button and tool bar over the picture with it. The alignment is the
 * layout item's; the offset is the widget's property "positionOffset", so the
 * layout keeps no state of its own. An alignment is honoured only when it is
 * exactly one flag of its direction; anything else places at the left or top.
 */
class OverlayStackLayout : public QStackedLayout
{
    Q_OBJECT

public:
    explicit OverlayStackLayout(QWidget *parent = nullptr);
    explicit OverlayStackLayout(QLayout *parentLayout);

    int insertWidget(int index, QWidget *widget, Qt::Alignment alignment);
    int insertWidget(int index, QWidget *widget, Qt::Alignment alignment, const QPoint &offset);

    void setGeometry(const QRect &rect) override;

public Q_SLOTS:
    void setStackingMode(QStackedLayout::StackingMode mode);
    void setOffset(QWidget *widget, const QPoint &offset) const;
    void doLayout() const;
    // For the widget whose signal invoked the slot; nothing for any other sender.
    void setSenderOffset(const QPoint &offset) const;
    void setSenderAlignment(Qt::Alignment alignment);
};
