#pragma once

// Helpers of the seat container's part-files.

#include "clientcontextaccess.h"
#include "view/previewframe/videoholder.h"

#include <QLoggingCategory>
#include <QString>

class FloatPreviewFrame;
class User;

Q_DECLARE_LOGGING_CATEGORY(lcSeatContainer)

namespace seatcontainer {

// holder shows (userId, type) / one of userId's streams; never a holder
// whose user is gone.
bool isSeatOf(const PreviewVideoHolder *holder, const QString &userId, StreamType type);
bool isSeatOf(const PreviewVideoHolder *holder, const QString &userId);
// The user id of a floating seat; empty when its holder or user is gone.
QString floatingUserId(const FloatPreviewFrame *frame);
using appcontext::appMode;
using appcontext::currentUser;

} // namespace seatcontainer
