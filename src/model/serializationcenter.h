#pragma once

#include <QMutex>
#include <QObject>

/*
 * The class-state store. Only the teacher flag exists so far; the document and
 * whiteboard operations it guards arrive with the store itself.
 */
class serializationCenter : public QObject
{
public:
    void setIsTeacher(bool teacher)
    {
        QMutexLocker locker(&m_lock);
        m_teacher = teacher;
    }
    bool isTeacher() const
    {
        QMutexLocker locker(&m_lock);
        return m_teacher;
    }

private:
    mutable QMutex m_lock;
    bool m_teacher = true;
};

// The one store, created on first use and never deleted.
serializationCenter *getSerializationCenter();
