#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

/*
 * What the kit draws into a view, a child widget covering its view and
 * following its size: the stream's pictures once they arrive, else a
 * generated test pattern (colour bars, a moving bar and the content's
 * name). The pattern animates while running; either holds its last picture
 * while not.
 */
class VideoSurface : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *surfaceName = "zegokit-surface";

    VideoSurface(QWidget *view, const QString &content);

    QString content() const { return m_content; }
    void setContent(const QString &content);
    void setRunning(bool running);
    void showFrame(const QImage &frame);

    // The surface the kit keeps in view, or null.
    static VideoSurface *of(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPicture();

    QString m_content;
    QImage m_picture;
    QTimer m_frameTimer;
    int m_frame = 0;
};
