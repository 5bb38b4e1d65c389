#pragma once

#include "utils/doctype.h"

#include <QDateTime>
#include <QMovie>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

class QFont;
class QWidget;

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
// The inside of a script string literal (in single or double quotes) that
// gives back the text unchanged: quotes, backslashes, line ends and every
// control character escaped, so a text from a member or user placed in a page
// script cannot end the literal or change the script.
QString jsStringContent(const QString &text);
// A value inside a quoted header parameter (a form part's name or file name):
// control characters dropped, a quote and a backslash percent-encoded, so the
// value can neither end the parameter early nor start a header of its own.
QString quotedHeaderParameter(QString value);
// The inside of a JSON string literal for the text, "/" written "\/".
QString replaceSpecialCharForJson(const QString &text);
// Whether the text is non-empty and holds the digits 0-9 only.
bool isAllDigits(QStringView text);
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
// Reads an HTTP date header ("Wed, 16 Dec 2020 10:20:30 GMT") into local time;
// invalid when it is no such date.
QDateTime getDateTimeFromStr(const QString &text);
QString generateRequestTag();
// Handles events in a nested event loop for the given time, re-entrantly.
void syncWait(int milliseconds);

// ---- Folders beside StandardPath's data folder ----

// The configuration folder (AppConfigLocation), not StandardPath::getAppDataDir's data folder.
QString getAppDataDir();
// The per-application cache folder.
QString getAppCacheDir();

// ---- Files and folders ----
// Paths use "/" as separator. These run on the calling thread and walk whole
// trees synchronously: keep them to small folders.

// The file's bytes as UTF-8 text; empty when it is missing or unreadable.
QString readFile(const QString &path);
// A style sheet from a file or a ":/" resource; empty when unreadable.
QString loadStyleSheet(const QString &path);
// Copies a text file (typically a resource) to disk as UTF-8; false when
// either path is empty, the source cannot be read or the target not written.
bool releaseTextResourceFile(const QString &from, const QString &to);
// Without overwrite an existing target makes the copy fail.
bool copyFile(const QString &from, const QString &to, bool overwrite);
// As copyFile, after turning backslashes of the target into "/"; true without
// copying when source and target are the same.
bool copyFileToPath(const QString &from, QString to, bool overwrite);
// Copies a folder tree; the first failed copy ends it with false.
bool copyDirectoryFiles(const QString &from, const QString &to, bool overwrite);
// True when the folder exists, else creates it (the parent must exist).
bool CheckAndMakeDir(const QString &path);
bool isFileExist(const QString &path);
// Names of the visible immediate sub-folders, by name ignoring case.
QStringList listSubDir(const QString &path);
// True for an empty path, a missing folder, or a folder without visible files
// (and, unless subDirsCountAsEmpty, without visible sub-folders).
bool isDirEmpty(const QString &path, bool subDirsCountAsEmpty);
bool deleteFile(const QString &path);
// Removes every visible file of the tree, keeping the folders.
void removeFileInDir(const QString &path);
// Removes a folder with its visible contents: false for an empty path, true
// for a missing folder, else whether the folder itself went. Symbolic links
// are removed, never followed.
bool deleteDir(const QString &path);
// As deleteDir, then removes each parent for as long as it is empty.
bool removeDir(const QString &path);

// The kind of document a local path or web address names.
DocType::Type getFileType(const QString &pathOrUrl);
// MiB available to the user on the volume holding path; 0 when unknown.
quint64 getDiskFreeSpace(const QString &path);
// The parameter "diskFreeSpaceWarningLimit" in MiB; 2048 when it is missing,
// not a number or 0.
qint64 getDiskFreeSpaceWarningLimit();
// Whether the data folder's volume has at least the warning limit free; sets
// the disk-space flag.
bool checkAppDataDirDiskSpaceEnough();
void setDiskSpaceEnough(bool enough);
bool isDiskSpaceEnough();
// The running executable's file name without ".exe".
QString getAppExeName();

// ---- Process flags and environment ----
// Plain process-wide flags, each written once by start-up or shut-down on the
// GUI thread and read from any thread.

extern std::atomic<bool> gShowDetailLog;
extern std::atomic<bool> gDebugLevelLog;
extern std::atomic<bool> gExit;
extern std::atomic<bool> g_is_lightweight;
extern std::atomic<bool> g_is_directstartfromweb;

// The executable's file name without ".exe", set once by start-up before any
// other thread runs: names the single-instance server and is an accepted
// launch-URL scheme.
extern QString g_AppName;

// The environment key "test" together with the file-level key "1": the test
// installation, which writes the detailed client log. Read afresh each call.
bool caculateIsTestEvniornment();
bool isTestEvniornment();
bool isDetailLog();
// The environment key alone is "test".
bool isConfigTestEvniornment();
QString getEnvStr();
QString getFileLevelStr();
bool debugLevelLog();
// In a test installation, shows a tip that an abandoned operation was reached.
void testEnvDlgAssert(const QString &text);

bool isExitingApp();
bool isLightWeightMode();
void setDirectStartFromWeb(bool fromWeb);
bool isDirectStartFromWeb();

bool isMeTeacher();
bool isMeStudent();
bool isExperienceLesson();
// The client parameter "enableWebDebug" is exactly "true": pages and their
// bridges log more.
bool isWebDebugEnabled();

QString getMyVersion();

// ---- Screen and text metrics (GUI thread) ----

int getPrimaryScreenWidth();
int getPrimaryScreenHeight();
// Test seam: the primary screen size the layout reads, in place of the real
// screen's; an empty size brings the real one back.
void setPrimaryScreenSizeOverride(const QSize &size);
bool isScreen16X9();
bool isScreen4X3();
// The layout's scale against its 1366 x 768 reference screen.
double getScreenScale();
bool isScreen16X9(const QSize &screen);
bool isScreen4X3(const QSize &screen);
double getScreenScale(const QSize &screen);
double getDevicePixelRatio();
// The whole pixel ratio of the screen holding the widget's centre; 1 when none.
int getDevicePixelRatio(QWidget *widget);
int getStringWidth(const QFont &font, const QString &text);

// Kept for the views that call them; they measure nothing.
void testInMainThread();
void startCaculateTime();
int endCaculateTime();

/*
 * A movie that starts again whenever it finishes, looping for as long as it
 * lives.
 */
class LoopMovie : public QMovie
{
    Q_OBJECT

public:
    explicit LoopMovie(QWidget *parent);

public Q_SLOTS:
    void palyend();
};
