#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

/*
 * The server's pages: plain HTML and script, nothing fetched from outside.
 * The start page (also served as the bridge page) logs a user in, hands the
 * user record to the client's page object and lists the user's classes;
 * the in-class pages (group ranking and manager, hands-up area, student
 * groups, share, cloud box, workbench and web view) act through the page
 * objects the client gives them. Pages hold no data: their scripts fetch
 * it with the caller's token and set every text from the database as text,
 * never as markup.
 */
namespace ClassPages {

// The page for a path: the start page ("/", "/pages/start", "/pages/bridge")
// or an in-class page at the path the client opens; empty for no page.
QByteArray page(const QString &path);
// The custom-scheme URL that starts the client straight into the class.
QString launchLink(const QJsonObject &user, const QJsonObject &classRecord);

} // namespace ClassPages
