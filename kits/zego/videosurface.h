#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

/*
 * What the kit draws into a view: a generated test pattern (colour bars, a
 * moving bar and the content's name), a child widget covering its view and
 * following its size. It animates while running and holds its last picture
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

    // The surface the kit keeps in view, or null.
    static VideoSurface *of(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_content;
    QTimer m_frameTimer;
    int m_frame = 0;
};
