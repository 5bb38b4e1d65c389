#include "playlist4qtav.h"

PlayList4QtAV::PlayList4QtAV(QObject *parent)
    : QObject(parent)
{}

void PlayList4QtAV::clear()
{
    m_urls.clear();
    m_currentIndex = -1;
}

QString PlayList4QtAV::currentUrl() const
{
    return m_urls.value(m_currentIndex);
}

void PlayList4QtAV::addMedia(const QString &url)
{
    m_urls.append(url);
}

void PlayList4QtAV::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_urls.size() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged(index);
}
