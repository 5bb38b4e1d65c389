#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// A list of media URLs with a current index (-1 when none is selected).
class PlayList4QtAV : public QObject
{
    Q_OBJECT

public:
    explicit PlayList4QtAV(QObject *parent = nullptr);

    // Empties the list and selects nothing; no signal.
    void clear();
    int currentIndex() const { return m_currentIndex; }
    // The selected entry; empty when nothing is selected.
    QString currentUrl() const;
    // Appends; the selection stays.
    void addMedia(const QString &url);

public slots:
    // Selects an entry of the list; anything else, or the entry already
    // selected, changes nothing.
    void setCurrentIndex(int index);

signals:
    void currentIndexChanged(int index);

private:
    QStringList m_urls;
    int m_currentIndex = -1;
};
