#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

/*
 * What a media kit stand-in draws into a view, a child widget covering its
 * view and following its size: the stream's pictures once they arrive. Until
 * then, and again when the view is given another content, it stays hidden,
 * so that the view shows what its owner draws there (a seat's cover), as
 * with an engine that has no picture yet; the content only names what the
 * view is for. It paints only when it has something new to show: a picture
 * or a new size.
 */
class VideoSurface : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *surfaceName = "kit-surface";

    VideoSurface(QWidget *view, const QString &content);
    ~VideoSurface() override;

    QString content() const { return m_content; }
    void setContent(const QString &content);
    void showFrame(const QImage &frame);

    // The surface the kit keeps in view, or null.
    static VideoSurface *of(QWidget *view);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPicture();
    void noteShownSize();

    QString m_content;
    QImage m_picture;
};

namespace KitBase {

// The kit draws into a view (content names what: "preview 0", "stream s1");
// a null view stops drawing on the old view. Any thread: the surfaces are
// made and changed on the views' own thread.
void attachSurface(const QPointer<QWidget> &oldView, QWidget *view, const QString &content);
// A picture of a stream for the view, drawn in place of the generated one.
void showFrame(const QPointer<QWidget> &view, const QImage &frame);
// Any thread: the size in pixels the kit's surface in the view paints a
// picture at (MediaCore::PlaySettings::shownSize); empty while the kit
// draws nothing into the view.
QSize shownSize(const QPointer<QWidget> &view);

} // namespace KitBase
