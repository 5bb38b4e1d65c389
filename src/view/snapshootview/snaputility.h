#pragma once

#include <QString>

class QWidget;

/*
 * Names of the class room's picture files, and the uploads that send a
 * picture away. GUI thread; each returns at once and an upload goes on by
 * itself.
 *
 * Temporary pictures live in the user's private picture folder
 * (StandardPath::getCachedPicturePath): screenshots are nobody else's to read.
 */

// A fresh path for a picture about to be sent: "<user id>_<ms>.jpg" (only
// "<ms>.jpg" without a current user) in the picture folder; the name is set
// through fileName. Empty when there is no private picture folder. Two calls
// within one millisecond give the same name.
QString getUploadPicTempPath(QString &fileName);

// A fresh path on the desktop for a picture the user saves:
// "<prefix>_<yyyyMMddhhmmss>.jpg", the prefix being the text "snapshotprefix".
// Empty, and fileName untouched, when there is no desktop folder.
QString getDownloadPicPath(QString &fileName);

// Uploads a picture to the business server as a chat picture ("im") or an
// exercise answer ("exercises"). The outcome arrives through the business
// client's picture signals, tagged with that provider. filePath empty: the
// picture named fileName in the picture folder. With the message channel
// down a tip (parent: parent) says the picture cannot be sent.
void sendpicByChat(
        const QString &fileName, int width, int height, const QString &filePath, QWidget *parent);
void exercisesSendPicToServer(
        const QString &fileName, int width, int height, const QString &filePath, QWidget *parent);

// Uploads a screenshot to the lesson upload service ("thirtpartyApiServer"),
// without credentials and without reading the answer. One upload at a time:
// a new one drops the one still running.
void sendPicToServer(
        const QString &fileName, int width, int height, const QString &filePath, QWidget *parent);
