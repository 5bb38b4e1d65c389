#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Text, URL and time helpers for the system's protocols. Text is converted to
// bytes as UTF-8; bytes are decoded as UTF-8 up to the first NUL unless a
// length is given.

QString computeMD5(const QString &text);
QString encodeQStringToBase64(const QString &text);
QString decodeFromBase64(const QString &text);
QString encodeUrl(const QString &text);
QString decodeUrl(const QString &text);
QString fromUtf8Str(const char *bytes);
QString fromUtf8Str(const char *bytes, int length);

// Backslash before CR, LF, quotes and backslash: for a quoted string inside a
// message text built from a template.
QString addSlash(const QString &text);
QString replaceSpecialCharForJson(const QString &text);
void removeSpecialCharForChat(QString &text);
void translateHtmltagForEdit(QString &text);

QString formatMsgWithCommad(const QString &api, const QString &command, const QString &version);
void getApiCallbackError(const QString &json, int &code, QString &message, QString &command);
bool checkIfHaveRepeatUrlParam(const QString &query);

QString addSlashAtUrlEnd(const QString &text);
QString removeLastSlash(const QString &text);
// Swaps "/en/" and "/zh/" to the interface language of the application context.
void translateUrlToCurrentLanguage(QString *url);

QString getIntStr(const QVariant &value);
QString formatDoubleToString(double value, int precision);

QString getMillisecondsStr();
QString getCurrentTimeStr();
// Milliseconds from first to second, saturated to the int range.
int getTimeSpan(const QDateTime &first, const QDateTime &second);
QString changeShortMonthNameToNumber(const QString &name);
// Reads an HTTP date header ("Wed, 16 Dec 2020 10:20:30 GMT") into local time.
QDateTime getDateTimeFromStr(const QString &text);
QString generateRequestTag();
// Processes pending events for the given time without sleeping; re-entrant.
void syncWait(int milliseconds);

// The client version the build declares.
QString getMyVersion();
