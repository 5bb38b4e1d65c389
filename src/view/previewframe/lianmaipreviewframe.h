#pragma once

#include "view/previewframe/floatpreviewframe.h"

#include <QList>
#include <QPointer>

class LianMaiPreviewControlBar;

/*
 * The co-host's floating seat, kept inside its container widget (the board
 * area it floats over), with the bar that ends the talk shown while the
 * pointer is over it. A drop only clamps the seat back into the container:
 * it never goes back to a strip.
 */
class LianMaiPreviewFrame : public FloatPreviewFrame
{
    Q_OBJECT

public:
    LianMaiPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets);
    // The bar lives under the main window: it goes with the frame.
    ~LianMaiPreviewFrame() override;

    void attachPreview(PreviewVideoHolder *holder) override;
    void detachPreview() override;
    // Made for the first holder; null before.
    LianMaiPreviewControlBar *controlBar() const;

    void setCurrentContainerWidget(QWidget *container) { m_container = container; }
    QWidget *getCurrentContainerWidget() const { return m_container; }

protected Q_SLOTS:
    void mouseEnter(bool isEnter) override;

protected:
    void onDrop() override;

private:
    QPointer<LianMaiPreviewControlBar> m_controlBar;
    QPointer<QWidget> m_container;
};
