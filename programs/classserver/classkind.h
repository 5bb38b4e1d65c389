#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

/*
 * What kind of class a class is, as the business server's class records
 * carry it: its scenario (which board, seats and panels the client builds),
 * the same-city flag, the lesson kind and sub-lesson number, the stream
 * service and the services it may switch to, whether the client records
 * it, the lines its recording plays back from, and whether the students see
 * a watermark. A seed class names these
 * (all optional); every endpoint answers from them.
 */
struct ClassKind
{
    QString scenario = QStringLiteral("1vsN");
    bool sameCity = false;
    int lessonType = 0;
    int section = 0;
    QString streamService = QStringLiteral("zego");
    // The services a client may switch lines to, the first the main line.
    QStringList streamOptions;
    bool clientRecord = false;
    // Playback lines of the class's recording, as paths on this server
    // ("/media/...") or whole addresses.
    QStringList playbackLines;
    // The students see their name and id over the class's video and its
    // replay.
    bool watermark = false;

    // The kind a seed class names; false with the reason when a value is
    // not one the client knows.
    static bool fromSeed(const QJsonObject &seedClass, ClassKind *kind, QString *error);
    // Kept in the store as this object and read back from it.
    QJsonObject toJson() const;
    static ClassKind fromJson(const QJsonObject &object);

    bool isLargeClass() const { return scenario == QLatin1String("largeClass"); }
    // The services the class's clients may run on, the main line first.
    QStringList lines() const;
    // The playback lines as addresses, paths made whole on the server.
    QStringList playbackAddresses(const QString &baseUrl) const;

    // The fields of the class list's record (the start page and the launch
    // link hand it to the client as it is).
    QJsonObject listFields() const;
    // The fields of the class record that joining and the class status give.
    QJsonObject recordFields() const;
    // The class configuration's fields that follow the kind.
    QJsonObject configFields(const QString &baseUrl) const;
};
