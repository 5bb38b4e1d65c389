#pragma once

#include "adapter/imsession/imsessiontoolbase.h"
#include "modules/authorize/authorizemessage.h"

#include <QString>

class UserState;

/*
 * The courseware right of api "authorizeCoursware": at most one student may
 * operate the courseware. The teacher sends "change" with the id of the
 * student who holds the right from now on (an empty id for nobody); every
 * client applies it to its copy of the user states, and a student who held
 * the right or receives it answers the teacher with "changeack". A change is
 * obeyed only from the class's teacher (the envelope's sender), so that no
 * student can grant itself the right; acknowledgements come from students.
 *
 * Created and registered by the class board. GUI thread.
 */
class AuthorizeImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    // userId is the current user's; the session does not use it.
    explicit AuthorizeImSession(const QString &userId, QObject *parent = nullptr);

    QString getApiName() const override;

    // Gives the courseware right to the student studentIds names; an empty
    // text takes it from everybody. Sent to the whole class.
    void authorizeCourswareChange(const QString &studentIds);

protected:
    void dealRecvMessage(const QString &text) override;
    void dealMsg_change(ImMessageCmdBase *command, const QString &senderId);
    void dealMsg_changeack(ImMessageCmdBase *command, const QString &senderId);

private:
    // The first student of the roster holding the right loses it.
    static void revokeHolder();

    AuthorizeMessage m_message;
};
