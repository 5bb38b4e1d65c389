#pragma once

#include <QList>
#include <QString>
#include <QWidget>

/*
 * The big reward animation over the main window. The animation itself comes
 * with the class rewards; this one plays nothing.
 */
class ClassRewardPlayer : public QWidget
{
    Q_OBJECT

public:
    ClassRewardPlayer(const QString &animationPath, QWidget *parent)
        : QWidget(parent)
        , m_animationPath(animationPath)
    {}

    void setInClassRoom(bool inClassRoom) { m_inClassRoom = inClassRoom; }
    void playPNGA(const QList<QString> &userIds, int count, bool)
    {
        Q_UNUSED(userIds)
        Q_UNUSED(count)
    }
    QString animationPath() const { return m_animationPath; }

private:
    QString m_animationPath;
    bool m_inClassRoom = false;
};
