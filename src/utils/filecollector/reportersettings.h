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
