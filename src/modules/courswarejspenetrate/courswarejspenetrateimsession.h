#pragma once

#include "adapter/imsession/imsessiontoolbase.h"
#include "model/channelmsgdefine/immessagebase.h"

#include <QString>

// The "jspenetratecmd" command: one courseware page-script state with its
// document, page and step, and the sender's role.
class CourswareJsPenetrateCmd : public ImMessageCmdBase
{
public:
    // The role is the current user's: "teacher" or "student".
    CourswareJsPenetrateCmd();

    void addToJsonObj(QJsonObject *object) const override;
    // Reads only the keys present: a missing one keeps its member.
    void fromJsonObject(const QJsonObject &command) override;

    int pageId = 0;
    int stepId = 0;
    QString script;
    QString docId;
    QString role;
};

// The envelope of api "jspenetrate", version "1.0"; it takes a command only
// when its "cmd" is "jspenetratecmd".
class CourswareJsPenetrateMessage : public ImMessageBase
{
public:
    CourswareJsPenetrateMessage();
    void fromJsonStr(const QString &text);
};

/*
 * Carries the script states of interactive courseware pages from the one who
 * operates the courseware to every other participant, whose boards replay
 * them in their own copy of the page. The relay does not read the script.
 *
 * A state is taken only from someone allowed to drive the courseware: the
 * class's teacher, an assistant, or the student holding the courseware
 * right; the sender is the message's own sender field, else its "actorId".
 *
 * The board that owns the module registers it with the in-class session,
 * which hands it every message of its api. GUI thread only; the signal is
 * emitted from the handler of the received message.
 */
class CourswareJsPenetrateImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    using ImSessionToolBase::ImSessionToolBase;

    QString getApiName() const override;

    // Sends the page's script state for docId to target (the room when
    // empty) once the in-class room is joined; dropped before that.
    void jspenetrate(const QString &docId,
                     int pageId,
                     int stepId,
                     const QString &script,
                     const QString &target);

Q_SIGNALS:
    void
    signal_getjspenetratecmd(const QString &docId, int pageId, int stepId, const QString &script);

protected:
    void dealRecvMessage(const QString &message) override;
};
