#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

/*
 * The server's pages: plain HTML and script, nothing fetched from outside.
 * The start page (also served as the bridge page) logs a user in, hands the
 * user record to the client's page object and lists the user's classes;
 * the in-class pages stand for the group, hands-up, cloud box, share,
 * workbench and web view pages the client opens. Text from the database
 * reaches a page only as data its script sets as text, never as markup.
 */
namespace ClassPages {

// The page for a path ("/", "/pages/<name>"); empty for no page.
QByteArray page(const QString &path);
// The custom-scheme URL that starts the client straight into the class.
QString launchLink(const QJsonObject &user, const QJsonObject &classRecord);

} // namespace ClassPages
