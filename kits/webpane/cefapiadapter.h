#pragma once

#include <QObject>
#include <QString>

// Tags for a bridge's slots that a page may call: JS_API for a call without
// result, JS_API_SYNC for a query whose result text the page gets at once.
#ifndef Q_MOC_RUN
#define JS_API
#define JS_API_SYNC
#endif

/*
 * The base of every page bridge: the object a page reaches under the name it
 * was registered with. No browser engine stands behind it in this build, so
 * nothing is exposed to a page yet; the name is kept for when one is.
 * GUI thread.
 */
class CefApiAdapter : public QObject
{
    Q_OBJECT

public:
    explicit CefApiAdapter(QObject *parent = nullptr);

    // Registers this bridge's page object under name.
    void RegisterJsObject(const QString &name);
    QString jsObjectName() const { return m_jsObjectName; }

private:
    QString m_jsObjectName;
};
