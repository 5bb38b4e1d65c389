#pragma once

#include <QString>

/*
 * Settings the client and the reporter program "CrashReporter" share. Header
 * only: the reporter program includes it without the client's library.
 */
namespace ns_reporter {

// The local-server name the reporter listens under. The environment variable
// CLASSDESK_REPORTER_SERVER replaces it (tests make it unique per run).
inline QString reporterServerName()
{
    const QString configured = qEnvironmentVariable("CLASSDESK_REPORTER_SERVER");
    return configured.isEmpty() ? QStringLiteral("4d7b2f0e-93c1-4a6e-b8d5-2c61f0e9a7b3")
                                : configured;
}

// The report server used when the address table has none.
inline QString defaultReportServerUrl()
{
    return QStringLiteral("https://report.classdesk.example");
}

// The reporter posts each batch folder here, below the report server address.
inline QString uploadPath()
{
    return QStringLiteral("/api/log/upload");
}

} // namespace ns_reporter
