#include "onlinedocsession.h"

#include "clientcontext.h"
#include "model/channelmsgdefine/inclasssender.h"

OnlineDocSession *OnlineDocSession::docSession = nullptr;

bool OnlineDocSession::enabled() const
{
    const ClientContext *context = ClientContext::clientContext;
    return !context || context->appMode != AppModeLargeClass;
}

namespace {

// The in-class records send their note-board commands through the session.
class OnlineDocRecordSender final : public DocumentSessionSender
{
public:
    void syncNoteState(const QString &docId,
                       const QString &actorId,
                       const QString &actorType,
                       int page,
                       int noteState,
                       const QString &target) override
    {
        OnlineDocSession::instance()->syncNoteState(
                docId, actorId, actorType, page, noteState, target);
    }
};

DocumentSessionSender *onlineDocRecordSender()
{
    static OnlineDocRecordSender sender;
    return OnlineDocSession::instance() ? &sender : nullptr;
}

[[maybe_unused]] const bool onlineDocRecordSenderRegistered
        = (DocumentSessionSender::registerCurrent(&onlineDocRecordSender), true);

} // namespace
