#pragma once

#include <QString>
#include <QStringList>

/*
 * The texts of the recorder link: commands from the program to a recorder
 * ("WM_COPYDATA&<id>&<data>", "WM_COPYDATA&<id>&<data>&<window>" and
 * "WM_USER&<id>&<value>") and the recorder's replies ("<id>@<value>").
 * Fields are placed as they are, never escaped: a data text may hold "&"
 * itself, so a reader splits off only the form word and the id. Header only,
 * for the recorder programs as well.
 */
namespace ns_recordlink {

enum MessageId : int {
    WindowResized = 1035,
    StartRecord = 1036,
    StopRecord = 1037,
    QuitRecorder = 1040,
    StatusReport = 1041,
    StartServerRecord = 1042,
    EnableMicrophone = 1043,
    UseMicrophone = 1050,
    UseSpeaker = 1051,
    RecordType = 1052,
    SubWindow = 1053,
};

inline const QString &copyDataWord()
{
    static const QString word = QStringLiteral("WM_COPYDATA");
    return word;
}

inline const QString &userWord()
{
    static const QString word = QStringLiteral("WM_USER");
    return word;
}

// Concatenated rather than filled in with arg(): a data text holding "%1"
// or "%20" must reach the recorder as it is.
inline QString copyDataFrame(int id, const QString &data)
{
    return copyDataWord() + QLatin1Char('&') + QString::number(id) + QLatin1Char('&') + data;
}

inline QString copyDataFrame(int id, const QString &data, quint64 windowNumber)
{
    return copyDataFrame(id, data) + QLatin1Char('&') + QString::number(windowNumber);
}

inline QString userFrame(int id, const QString &value = QString())
{
    return userWord() + QLatin1Char('&') + QString::number(id) + QLatin1Char('&') + value;
}

struct Frame
{
    QString form;
    int id = 0;
    // Everything after the second "&", window number included.
    QString data;
};

// False when the text has no form word and id.
inline bool parseFrame(const QString &text, Frame *frame)
{
    const int first = text.indexOf(QLatin1Char('&'));
    const int second = first < 0 ? -1 : text.indexOf(QLatin1Char('&'), first + 1);
    if (second < 0)
        return false;
    bool isNumber = false;
    const int id = text.mid(first + 1, second - first - 1).toInt(&isNumber);
    if (!isNumber)
        return false;
    *frame = {text.left(first), id, text.mid(second + 1)};
    return true;
}

inline QString replyText(int id, int value)
{
    return QString::number(id) + QLatin1Char('@') + QString::number(value);
}

// A reply is exactly two pieces around one "@"; a piece that is no number
// reads as 0. False for any other count of pieces.
inline bool parseReply(const QString &text, int *id, int *value)
{
    const QStringList pieces = text.split(QLatin1Char('@'));
    if (pieces.size() != 2)
        return false;
    *id = pieces.at(0).toInt();
    *value = pieces.at(1).toInt();
    return true;
}

} // namespace ns_recordlink
