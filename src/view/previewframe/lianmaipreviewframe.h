#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QRect>

class LianMaiPreviewControlBar;
class PreviewFrame;
class PreviewVideoHolder;

/*
 * The floating seat of the co-host student, kept inside its container
 * widget, with the bar that ends the talk. Its drag and drop come with the
 * floating seats.
 */
class LianMaiPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    LianMaiPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets);

    // Shows the holder's video in the frame's seat; detach gives the seat up.
    virtual void attachPreview(PreviewVideoHolder *holder);
    virtual void detachPreview();
    PreviewVideoHolder *getPreviewHolder() const { return m_holder; }
    // Made for the first holder; null before.
    LianMaiPreviewControlBar *controlBar() const;

    void setCurrentContainerWidget(QWidget *container) { m_container = container; }
    QWidget *getCurrentContainerWidget() const { return m_container; }
    // Float seats: takes geometry, given in container's pixels, as it stands.
    void forceMoveGeometry(QWidget *container, QRect geometry);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void attachControlBar(PreviewVideoHolder *holder);

    PreviewFrame *m_seat;
    QPointer<LianMaiPreviewControlBar> m_controlBar;
    QPointer<PreviewVideoHolder> m_holder;
    QPointer<QWidget> m_container;
    QList<QWidget *> m_dropTargets;
};
