#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

class ProgramRun;

/*
 * A client's web pages read through its browser's remote debugging port on
 * loopback. Unlike the accessibility bus, which the browser then feeds on
 * every change of every page, it costs the client nothing until a page is
 * asked.
 */
namespace browserpages {

// The run's browser answers on a free loopback port of its own, returned.
quint16 openToInspection(ProgramRun &run);

// The value of expression (plain JSON) in each page at port whose address
// contains addressPart; empty when none answers within the bound.
QList<QJsonValue>
evaluate(quint16 port, const QString &addressPart, const QString &expression, int boundMs = 10000);

} // namespace browserpages
