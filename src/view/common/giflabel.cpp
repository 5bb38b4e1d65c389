#include "giflabel.h"

#include <QMovie>

GifLabel::GifLabel(QWidget *parent)
    : QLabel(parent)
{}

void GifLabel::startMovie(bool start)
{
    if (m_gifPath.isEmpty())
        return;
    if (!m_movie) {
        m_movie = new QMovie(m_gifPath, QByteArray(), this);
        m_movie->setScaledSize(size());
        // Loops whatever loop count the file asks for; an unreadable file
        // ends at once and is not started again.
        connect(
                m_movie,
                &QMovie::finished,
                m_movie,
                [this] {
                    if (m_movie->isValid())
                        m_movie->start();
                },
                Qt::QueuedConnection);
        setMovie(m_movie);
    }
    if (start)
        m_movie->start();
    else
        m_movie->stop();
}
