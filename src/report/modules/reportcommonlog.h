#pragma once

#include <QMap>
#include <QString>

/*
 * The general entry points through which every subsystem reports errors,
 * media errors, key information, user operations and information lines. Each
 * call builds one beacon and hands it to the report sender; most first ask the
 * frequency filter, so a fault repeating in a loop cannot flood the report
 * server. Nothing is returned and no failure reaches the caller.
 *
 * Any thread, engine callbacks and the client log's thread included: the
 * filter is asked on the caller's thread, and the beacon is built on the GUI
 * thread, where the application context lives. Nothing here logs at critical
 * level, except the filter once per black-listed key.
 *
 * Extra texts are percent-encoded here and again by the message, so they reach
 * the query encoded twice.
 */
class ReportCommonLog
{
public:
    static void fataerror(const QString &module, const QString &code, const QString &message);
    // Sends sdkType as the engine type, also when it is empty.
    static void error(const QString &module,
                      const QString &code,
                      const QString &message,
                      const QString &sdkType);
    // Counted apart from other errors of equal code and text.
    static void mediaError(const QString &code,
                           const QString &message,
                           const QString &sdkType,
                           const QString &rawCode);
    // Sends the current engine type.
    static void keyInfo(const QString &module, const QString &code, const QString &message);

    // No filter. sdkType when not empty, else the current engine type.
    static void keyEventWithParas(const QString &module,
                                  const QString &operation,
                                  const QString &code,
                                  const QString &subOperation,
                                  const QMap<QString, QString> &params,
                                  const QString &extra,
                                  int status,
                                  const QString &sdkType);
    static void keyInfoWithParas(const QString &module,
                                 const QString &code,
                                 const QString &subOperation,
                                 const QMap<QString, QString> &params,
                                 int status,
                                 const QString &extra,
                                 const QString &sdkType);
    static void errorWithParas(const QString &module,
                               const QString &code,
                               const QString &subOperation,
                               const QMap<QString, QString> &params,
                               const QString &extra,
                               const QString &sdkType,
                               int status);
    static void useOptWithParas(const QString &module,
                                const QString &code,
                                const QString &subOperation,
                                const QMap<QString, QString> &params,
                                const QString &extra,
                                int status);

    // A plain report line on "common.gif"; no filter.
    static void reportmsg(const QString &type, const QString &text);
    static void info(const QString &text);
    // The filter key is the text alone.
    static void infoWithType(const QString &type, const QString &text);

    // Key events without filter.
    static void
    reportKeyEvent(const QString &operation, const QString &subOperation, const QString &extra);
    static void reportKeyEventRet(const QString &operation,
                                  const QString &subOperation,
                                  const QString &extra,
                                  int status);
};

void error(const QString &module,
           const QString &code,
           const QString &message,
           const QString &sdkType);
void mediaError(const QString &code,
                const QString &message,
                const QString &sdkType,
                const QString &rawCode);
void keyInfo(const QString &module, const QString &code, const QString &message);
void ReportClientLog(const QString &type, const QString &text);
void ReportErrorWithParas(const QString &module,
                          const QString &code,
                          const QString &subOperation,
                          const QMap<QString, QString> &params,
                          const QString &extra,
                          const QString &sdkType,
                          int status);
void ReportKeyInfoWithParas(const QString &module,
                            const QString &code,
                            const QString &subOperation,
                            const QMap<QString, QString> &params,
                            int status,
                            const QString &extra,
                            const QString &sdkType);
// The short form of a user-operation report.
void ReportUserOptWithParas(const QString &module,
                            const QString &code,
                            const QString &subOperation,
                            QMap<QString, QString> params,
                            const QString &extra,
                            int status);
// A student's hand went up ("handup") or came down ("cancel_hand_up").
void ReportStudentHandsUp(bool up);
void keyInfoWithResult(const QString &module,
                       const QString &subOperation,
                       const QString &code,
                       int status,
                       const QString &extra);

// Module wrappers: the message comes first, the code second; an empty code
// sends the module's default code.
void reportChannelError(const QString &message, const QString &code);
void reportScribbleError(const QString &message, const QString &code);
void reportDocError(const QString &message, const QString &code);
void reportReplayError(const QString &message, const QString &code);
void reportChannelTip(const QString &message, const QString &code);
void reportScribbleTip(const QString &message, const QString &code);
void reportDocTip(const QString &message, const QString &code);
void reportReplayTip(const QString &message, const QString &code);
void reportNetworkOffline(const QString &message);
