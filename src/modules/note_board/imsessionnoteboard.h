#pragma once

#include "adapter/imsession/imsessiontoolbase.h"

#include <QString>

/*
 * The note board's module of the in-class session (api "noteBoard"): tells
 * the teacher's board who asked for the class state, so that user gets the
 * note board's mode and position. It reads no "noteBoard" messages of its
 * own.
 */
class ImSessionNoteBoard : public ImSessionToolBase
{
    Q_OBJECT

public:
    using ImSessionToolBase::ImSessionToolBase;

    QString getApiName() const override { return QStringLiteral("noteBoard"); }

Q_SIGNALS:
    void signal_syncNoteState(const QString &targetID);

protected:
    void dealSyncStateRequest(const QString &requesterId) override
    {
        Q_EMIT signal_syncNoteState(requesterId);
    }
};
