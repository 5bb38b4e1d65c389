#pragma once

#include <QString>
#include <QStringList>

/*
 * The media files the demonstration's classes play, made by the server in
 * its data folder so that nothing of them lies in the repository: a
 * finished class's recording on two playback lines (plain pictures of one
 * colour each, with a bar that moves, and the class's sound, a tone of its
 * own each, as uncompressed AVI, which the players read without a decoder
 * of their own) and the gather music's
 * tracks (tones as WAV), the offline courseware's packages (a lesson's
 * pages as zip) and the documents of the classes' cloud boxes (a picture,
 * numbered PDF pages, a tone as MP3, a video as MP4 and a web courseware
 * with speaker notes). Served at "/media/<name>".
 */
namespace DemoMedia {

// Makes the files that are not there yet; false with the reason when one
// cannot be written.
bool write(const QString &folder, QString *error);
// The gather music's tracks: their names and file names.
struct Track
{
    QString name;
    QString file;
};
QList<Track> tracks();
// The offline courseware's packages: their names and file names.
struct Package
{
    QString name;
    QString file;
};
QList<Package> offlinePackages();
// Whether a name is one of the files made here (nothing else is served).
bool isMediaFile(const QString &name);
// The content type of such a file.
QByteArray contentType(const QString &name);

} // namespace DemoMedia
