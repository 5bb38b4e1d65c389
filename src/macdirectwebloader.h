#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class SchedulePage;

/*
 * Holds the launch URL that reaches a running program, and reads it once the
 * program is ready. The operating system's URL handler may deliver it as a
 * file-open event on the application object (the loader is that object's
 * event filter); a second instance forwards its URL through receiveSchemeUrl().
 *
 * A URL that arrives before loadDirectFromWebIfNeeded() waits (only the latest
 * is kept) and is read then; later ones are read at once. After the first URL
 * read, the filter takes itself off on the next turn of the event loop.
 *
 * No parent; lives to the end of the process. GUI thread.
 */
class MacDirectFromWebLoader : public QObject
{
    Q_OBJECT

public:
    // watched: the object the start-up sequence installs the loader on.
    explicit MacDirectFromWebLoader(QObject *watched);
    ~MacDirectFromWebLoader() override;

    // The live loader, null when there is none.
    static MacDirectFromWebLoader *instance();

    void init();
    // Marks the program ready and reads the waiting URL, if any.
    void loadDirectFromWebIfNeeded();
    void uninit();

    // The first window, which is led into the class of a URL read later.
    void setSchedulePage(SchedulePage *page);
    // A launch URL from outside the event filter: the same path as a file-open
    // event's URL. An empty text is ignored.
    void receiveSchemeUrl(const QString &url);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void signal_schemeurl_available();

public Q_SLOTS:
    void slot_schemeurl_available();

private:
    void loadSchemeUrl(const QString &url);

    QPointer<QObject> m_watched;
    QString m_schemeUrl;
    QPointer<SchedulePage> m_schedulePage;
    bool m_ready = false;
    // Reading a URL waits on the business server and processes events; a URL
    // that arrives meanwhile is read after it, never inside it.
    bool m_loading = false;
    bool m_loadAgain = false;
};
