#pragma once

#include <QObject>
#include <QString>

/*
 * The class-state store. Its experience-lesson records are kept nowhere:
 * those operations do nothing by design.
 */
class serializationCenter : public QObject
{
public:
    void insertExperienceLesson(const QString &, const QString &, const QString &, const QString &)
    {}
    void setLastExperienceLessonScenario(const QString &, const QString &) {}
};

// The one store, made on first use and never deleted.
inline serializationCenter *getSerializationCenter()
{
    static serializationCenter *const center = new serializationCenter;
    return center;
}
