#pragma once

#include "httpserver.h"

#include <QMap>
#include <QSignalSpy>
#include <QString>

#include <memory>

/*
 * The analytics manager started against a sink on the loopback, and the
 * events the client hands it: with properties (name, map) and without
 * (name). One per test program, from initTestCase to cleanupTestCase.
 */
class AnalyticsTap
{
public:
    using Properties = QMap<QString, QString>;

    // False when the sink cannot listen.
    bool start();
    void stop();
    void clear();

    QSignalSpy &events() { return *m_events; }
    QSignalSpy &plainEvents() { return *m_plainEvents; }
    // The properties of the last event of that name; {"missing": name}
    // when none was sent.
    Properties lastEvent(const QString &name) const;

private:
    HttpServer m_sink;
    std::unique_ptr<QSignalSpy> m_events;
    std::unique_ptr<QSignalSpy> m_plainEvents;
};
