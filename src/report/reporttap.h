#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

/*
 * Hands every report call, by name and arguments, to one optional observer
 * before the reporting subsystem takes it. Nothing observes in the product;
 * tests install an observer to see what the client reports. Safe from any
 * thread: the client log reports from its own.
 */
namespace ReportTap {

using Observer = std::function<void(const QString &call, const QVariantList &arguments)>;

// Replaces the observer; an empty one removes it.
void setObserver(Observer observer);
void notify(const QString &call, const QVariantList &arguments);

} // namespace ReportTap
