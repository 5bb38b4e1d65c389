#pragma once

#include <QMap>
#include <QString>

/*
 * Reports the key moments of audio and video on "critical.gif": engine joins
 * and their results, device changes, line changes, embedded page host changes
 * and device test results. The generic events pass the frequency filter; the
 * fixed ones do not. An empty engine type means the current one.
 *
 * Any thread, engine callbacks included: the filter and the current engine
 * type are read on the caller's thread, the beacon is built on the GUI thread.
 */
class ReportAVKeyEvent
{
public:
    // The prefix takes part in the filter key only.
    static void reportKeyEventWithPara(const QString &prefix,
                                       const QString &code,
                                       const QString &subOperation,
                                       const QString &sdkType,
                                       const QMap<QString, QString> &params,
                                       const QString &extra);
    static void reportKeyEventRetWithPara(const QString &prefix,
                                          const QString &code,
                                          const QString &subOperation,
                                          const QString &sdkType,
                                          const QMap<QString, QString> &params,
                                          int status,
                                          const QString &extra);
    static void reportKeyEvent(const QString &operation,
                               const QString &code,
                               const QString &subOperation,
                               const QString &sdkType,
                               const QString &extra);
    // Results that differ only in status share one filter key; the extra text
    // is not encoded before the message's own encoding.
    static void reportKeyEventRet(const QString &operation,
                                  const QString &code,
                                  const QString &subOperation,
                                  int status,
                                  const QString &extra,
                                  const QString &sdkType);

    // The device type and both working states as the device controller numbers them.
    static void
    reportChangeDevice(int deviceType, const QString &deviceName, int previousState, int newState);
    static void reportChangeLiveLine(const QString &fromLine, const QString &toLine);
    static void reportChangeReplayLine(const QString &fromLine,
                                       const QString &toLine,
                                       const QString &fromUrl,
                                       const QString &toUrl);
    static void reportAutoChangeLiveLine(int fromLine, int toLine, const QString &cause);
    // Sends the hosts of the two pages only.
    static void reportInlinePageChange(const QString &fromUrl, const QString &toUrl);
    static void reportDeviceTestResult(int deviceType,
                                       const QString &deviceId,
                                       const QString &deviceName,
                                       bool inClassroom,
                                       int testResult,
                                       int engineResult);
};

void ReportAvEventWithParas(const QString &code,
                            const QString &subOperation,
                            const QMap<QString, QString> &params,
                            const QString &sdkType,
                            const QString &extra);
void ReportAvEventRetWithParas(const QString &code,
                               const QString &subOperation,
                               const QMap<QString, QString> &params,
                               int status,
                               const QString &sdkType,
                               const QString &extra);
