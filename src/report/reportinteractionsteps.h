#pragma once

#include <QString>

// The step of a web interaction (online test, red packet) in its reports.
namespace ReportInteractionStep {
inline const QString recv_start = QStringLiteral("recv_start");
inline const QString send_start = QStringLiteral("send_start");
inline const QString send_report = QStringLiteral("send_report");
inline const QString recv_report = QStringLiteral("recv_report");
inline const QString recv_close = QStringLiteral("recv_close");
inline const QString send_close = QStringLiteral("send_close");
inline const QString open_page = QStringLiteral("open_page");
inline const QString web_ready = QStringLiteral("web_ready");
} // namespace ReportInteractionStep
