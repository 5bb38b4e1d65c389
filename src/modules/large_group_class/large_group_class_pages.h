#pragma once

#include <QRect>
#include <QString>

class QWidget;

// The web pages of a large-group class: the group manager, the hands-up
// area and the group ranking, served under the start page's address.
namespace large_group_class {

enum class PageToken { None, Included };

// The start page address (its current line), an optional language segment,
// the page path and the class id; the user's token after "&token=" when
// asked. The class id and the token are percent-encoded.
QString pageUrl(const QString &languageSegment, const QString &path, PageToken token);

// Shows the page in a new web dialog over parent, at geometry, on top, with
// a close button; the dialog owns its life. A minimised main window is
// restored first. groupControl gives the page the group functions.
void openPage(QWidget *parent, const QString &url, const QRect &geometry, bool groupControl);

} // namespace large_group_class
