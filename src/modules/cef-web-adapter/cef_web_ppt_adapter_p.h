#pragma once

// Shared by the sources of CefWebPPTAdapter only.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcWebCourseware)

namespace web_courseware {

// A 3-second toast of text on the class board; nothing for an empty text or
// without a board.
void toastOnClassBoard(const QString &text);

} // namespace web_courseware
