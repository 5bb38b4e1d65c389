#pragma once

#include <QString>

/*
 * Settings the client and the reporter program "CrashReporter" share. Header
 * only: the reporter program includes it without the client's library.
 */
namespace ns_reporter {

// The identifier the program shares with its helper programs (the reporter and
// the recorders); their socket names are made with it.
inline QString linkGuid()
{
    return QStringLiteral("4d7b2f0e-93c1-4a6e-b8d5-2c61f0e9a7b3");
}

// The local-server name the reporter listens under. The environment variable
// CLASSDESK_REPORTER_SERVER replaces it (tests make it unique per run).
inline QString reporterServerName()
{
    const QString configured = qEnvironmentVariable("CLASSDESK_REPORTER_SERVER");
    return configured.isEmpty() ? linkGuid() : configured;
}

// The one setting of the report server: the parameter the report beacons and
// the reporter's uploads both take their host from (its backup line is this
// name followed by "backup").
inline QString reportServerKey()
{
    return QStringLiteral("reportServerUrl");
}

// The report server of both while that parameter is empty. A reserved name
// that never resolves: an unconfigured installation sends its reports nowhere.
inline QString defaultReportServerUrl()
{
    return QStringLiteral("https://report.classdesk.invalid");
}

// The reporter posts each batch folder here, below the report server address.
inline QString uploadPath()
{
    return QStringLiteral("/api/log/upload");
}

// The upload address below a report server address given with or without its
// closing slash, as the beacons take it either way.
inline QString uploadUrl(QString reportServerUrl)
{
    while (reportServerUrl.endsWith(QLatin1Char('/')))
        reportServerUrl.chop(1);
    return reportServerUrl + uploadPath();
}

} // namespace ns_reporter
