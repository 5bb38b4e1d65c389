#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <string>

// Tags for a bridge's public slots that a page may call: JS_API for a call
// without a value, JS_API_SYNC for a query whose QString the page gets as the
// call's value at once. Untagged slots are out of a page's reach.
#ifndef Q_MOC_RUN
#define JS_API
#define JS_API_SYNC
#endif

// Receives the values of scripts run with CefWebView::evalAsync.
class CefApiResponder
{
public:
    virtual ~CefApiResponder() = default;
    // id is one that evalAsync returned; comes once, on the GUI thread.
    virtual void OnResponse(uint32_t id, const QVariant &value) = 0;
};

/*
 * The base of every page bridge. A page reaches the bridge as a global object
 * under each name given to RegisterJsObject, with the bridge's tagged slots as
 * its functions, and as further objects made of the functions given to
 * Register.
 *
 * Calls that act (JS_API slots, functions registered to act) run on a later
 * turn of the GUI thread's event loop, in the order the page made them; calls
 * that answer run at once, while the page waits, and first run the page's
 * earlier acting calls, so that a query sees what the page did before it.
 * Answering handlers must be quick and must never wait on the browser.
 *
 * Any frame of a page may call. A call from a frame whose origin is not the
 * page's own is refused (an answering call gets null) unless
 * acceptsCallerOrigin() accepts that origin; while a call runs, callerOrigin()
 * names the calling frame's origin, so that a bridge can keep privileged
 * functions to the hosts it trusts. GUI thread.
 */
class CefApiAdapter : public QObject, public CefApiResponder
{
    Q_OBJECT

public:
    // Writes the call's value into result and returns true when it handled
    // the call; false gives the page null.
    using Handler = std::function<bool(const QList<QVariant> &args, std::string &result)>;

    explicit CefApiAdapter(QObject *parent = nullptr);

    // The page reaches this bridge's tagged slots as the global object name.
    void RegisterJsObject(const QString &name);
    // The first name given to RegisterJsObject; empty when none was.
    QString jsObjectName() const { return m_jsObjectNames.value(0); }
    QStringList jsObjectNames() const { return m_jsObjectNames; }

    // The page calls function on the global object named object. act is true
    // for functions that act (run later, no value) and false for those that
    // answer (the handler's result is the call's value).
    void
    Register(const std::string &object, const std::string &function, Handler handler, bool act);

    void OnResponse(uint32_t id, const QVariant &value) override;

    // The origin of the frame whose call is running; empty outside a call.
    QUrl callerOrigin() const { return m_callerOrigin; }

protected:
    // Whether calls from a frame of this origin, other than the page's own,
    // are accepted. None are by default.
    virtual bool acceptsCallerOrigin(const QUrl &origin) const;

Q_SIGNALS:
    // The set of page objects or functions changed.
    void pageInterfaceChanged();

private:
    friend class PageBridge;

    struct Function
    {
        Handler handler;
        bool act = false;
    };

    QStringList m_jsObjectNames;
    // Registered functions by object name, then by function name.
    QMap<QString, QMap<QString, Function>> m_functions;
    QUrl m_callerOrigin;
};
