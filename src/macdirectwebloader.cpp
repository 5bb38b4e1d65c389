#include "macdirectwebloader.h"

#include "clientcontext.h"
#include "commandlineparser.h"
#include "view/schedulepage.h"

#include <QFileOpenEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoader, "classdesk.launch.loader")

namespace {

MacDirectFromWebLoader *liveLoader = nullptr;

} // namespace

MacDirectFromWebLoader::MacDirectFromWebLoader(QObject *watched)
    : m_watched(watched)
{
    liveLoader = this;
}

MacDirectFromWebLoader::~MacDirectFromWebLoader()
{
    if (liveLoader == this)
        liveLoader = nullptr;
}

MacDirectFromWebLoader *MacDirectFromWebLoader::instance()
{
    return liveLoader;
}

void MacDirectFromWebLoader::init()
{
    connect(this,
            &MacDirectFromWebLoader::signal_schemeurl_available,
            this,
            &MacDirectFromWebLoader::slot_schemeurl_available,
            Qt::QueuedConnection);
    qCDebug(lcLoader) << "MacDirectFromWebLoader::init";
}

void MacDirectFromWebLoader::setSchedulePage(SchedulePage *page)
{
    m_schedulePage = page;
}

bool MacDirectFromWebLoader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return QObject::eventFilter(watched, event);
    const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
    if (!url.isEmpty())
        receiveSchemeUrl(url.toString());
    return true;
}

void MacDirectFromWebLoader::receiveSchemeUrl(const QString &url)
{
    if (url.isEmpty())
        return;
    qCDebug(lcLoader).noquote() << "mac urlscheme url:" << url.left(url.indexOf(QLatin1Char('?')));
    m_schemeUrl = url;
    if (m_ready)
        loadDirectFromWebIfNeeded();
}

void MacDirectFromWebLoader::loadDirectFromWebIfNeeded()
{
    qCDebug(lcLoader) << "MacDirectFromWebLoader::loadDirectFromWebIfNeeded";
    m_ready = true;
    if (m_schemeUrl.isEmpty())
        return;
    if (m_loading) {
        m_loadAgain = true;
        return;
    }
    m_loading = true;
    do {
        m_loadAgain = false;
        loadSchemeUrl(m_schemeUrl);
    } while (m_loadAgain);
    m_loading = false;
}

void MacDirectFromWebLoader::loadSchemeUrl(const QString &url)
{
    qCDebug(lcLoader) << "MacDirectFromWebLoader::loadDirectFromWebIfNeeded:load param";
    const bool parsed = CommandLineParser().parseInfoFromUrl(url);
    if (parsed && m_schedulePage) {
        const ClientContext *context = ClientContext::clientContext;
        if (context && context->currentUser && context->currentClass)
            m_schedulePage->macDirectCallFromWeb();
        else
            qCDebug(lcLoader) << "MacDirectFromWebLoader::parse success but user is null";
    } else {
        qCDebug(lcLoader) << "MacDirectFromWebLoader::parseInfoFromUrl failed";
    }
    emit signal_schemeurl_available();
}

void MacDirectFromWebLoader::slot_schemeurl_available()
{
    qCDebug(lcLoader) << "MacDirectFromWebLoader::slot_schemeurl_available:removeEventFilter";
    if (m_watched)
        m_watched->removeEventFilter(this);
}

void MacDirectFromWebLoader::uninit()
{
    disconnect(this,
               &MacDirectFromWebLoader::signal_schemeurl_available,
               this,
               &MacDirectFromWebLoader::slot_schemeurl_available);
    m_watched = nullptr;
    qCDebug(lcLoader) << "MacDirectFromWebLoader::uninit";
}
