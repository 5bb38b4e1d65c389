#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class CefCoursewarePreviewFrame;
class CoursewareNotesFrame;
class QPushButton;
class SlideAdapter;

/*
 * A bar bound to one document's slide adapter. It follows the adapter's
 * open and end and leaves everything else to the bar that derives from it.
 * The container id names the bar and goes with every page it announces.
 *
 * The constructor runs this class's setup() only; the creator calls the
 * derived setup() once the bar is made. The adapter and the windows are
 * owned elsewhere and held by guarded pointers. GUI thread.
 */
class SlideControlBar : public QFrame
{
    Q_OBJECT

public:
    SlideControlBar(const QString &containerId, QWidget *parent);

    QString containerId() const { return m_containerId; }
    SlideAdapter *slideAdapter() const;

    // Binds the adapter; binding the one already bound does nothing.
    // Connections to an earlier adapter stay.
    virtual void setSlideAdapter(SlideAdapter *adapter);
    virtual void setShow(bool show) { Q_UNUSED(show) }
    virtual void attach() { show(); }
    virtual void detach() { hide(); }
    virtual void ChangeSlidePageIndexByOther(int pageIndex, int stepIndex, bool sync)
    {
        Q_UNUSED(pageIndex)
        Q_UNUSED(stepIndex)
        Q_UNUSED(sync)
    }
    virtual void startTimer() {}
    virtual void killTimer() {}
    virtual void setCoursewarePreview(CefCoursewarePreviewFrame *preview) { Q_UNUSED(preview) }
    virtual void setCoursewareNotes(CoursewareNotesFrame *notes) { Q_UNUSED(notes) }
    virtual void runTimer() {}
    virtual void StopTimer() {}
    virtual void setup() {}

public Q_SLOTS:
    virtual void slideOpened(bool successed) = 0;
    virtual void slideWillEnd() = 0;

protected:
    // A control of the bars: no keyboard focus, fixed at size, with the
    // tooltip of toolTipKey.
    void setUpControl(QWidget *control,
                      const QString &name,
                      const QSize &size,
                      const QString &styleSheet,
                      const QString &toolTipKey);
    QPushButton *createButton(const QString &name,
                              const QSize &size,
                              const QString &styleSheet,
                              const QString &toolTipKey);
    // A button in the class room's skin; image names without extension.
    QPushButton *createSkinnedButton(const QString &name,
                                     const QSize &size,
                                     const QString &normalImage,
                                     const QString &hoverImage,
                                     const QString &toolTipKey);

    QPointer<SlideAdapter> m_slideAdapter;
    QString m_containerId;
};
