#pragma once

#include <QMap>
#include <QString>

/*
 * Caps the error reports of one whiteboard room: each distinct error text is
 * reported at most four times per room visit. One per whiteboard room, on the
 * GUI thread.
 */
class ScribbleFilter
{
public:
    void enterRoom() { resetFilter(); }
    void leaveRoom() { resetFilter(); }
    void resetFilter() { m_counts.clear(); }
    void reportError(const QString &text);

private:
    QMap<QString, int> m_counts;
};
