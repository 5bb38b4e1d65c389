#pragma once

#include <QLabel>

class QMovie;

// A label that plays a GIF file, looping, scaled to the label.
class GifLabel : public QLabel
{
    Q_OBJECT

public:
    explicit GifLabel(QWidget *parent = nullptr);

    void setGifPath(const QString &path) { m_gifPath = path; }
    QString gifPath() const { return m_gifPath; }

    // Nothing without a path; the movie is made on the first call.
    void startMovie(bool start);
    QMovie *movie() const { return m_movie; }

private:
    QString m_gifPath;
    QMovie *m_movie = nullptr;
};
