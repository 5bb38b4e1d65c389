#include "adapter/docadapter/slideadapter.h"

#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"

#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWidget>

SlideAdapter::SlideAdapter(const QString &docId, QWidget *host, DocType::Type type)
    : m_docId(docId)
    , m_type(type)
    , m_host(host)
{}

SlideAdapter::~SlideAdapter()
{
    delete m_view.data();
}

bool SlideAdapter::openPresentation(const QString &url)
{
    if (url.isEmpty())
        return false;
    m_url = url;
    m_closed = false;
    return true;
}

bool SlideAdapter::openPresentationWithBackups(const QString &url, const QStringList &backupUrls)
{
    m_backupUrls = backupUrls;
    return openPresentation(url);
}

QWidget *SlideAdapter::getView() const
{
    return m_view.data();
}

QWidget *SlideAdapter::hostFrame() const
{
    return m_host.data();
}

QWidget *SlideAdapter::createView(QWidget *host)
{
    auto *view = new QWidget(host);
    view->setObjectName(QStringLiteral("slideView"));
    return view;
}

void SlideAdapter::ensureView()
{
    if (m_view || m_closed)
        return;
    m_view = createView(m_host.data());
    m_view->setMouseTracking(true);
    m_view->installEventFilter(this);
    // The page fills its frame at whatever size the room's layout gives the
    // frame later, not only at the size it had when the page opened.
    if (m_host)
        m_host->installEventFilter(this);
}

void SlideAdapter::show()
{
    ensureView();
    if (m_view)
        m_view->show();
}

void SlideAdapter::hide()
{
    if (m_view)
        m_view->hide();
}

void SlideAdapter::close()
{
    m_closed = true;
    delete m_view.data();
}

void SlideAdapter::resize(QResizeEvent *event)
{
    Q_UNUSED(event)
    if (m_view && m_host && !isIsolatedWindow())
        m_view->setGeometry(m_host->rect());
}

int SlideAdapter::getContentWidth() const
{
    return m_view ? m_view->width() : 0;
}

int SlideAdapter::getContentHeight() const
{
    return m_view ? m_view->height() : 0;
}

bool SlideAdapter::toPage(int pageIndex, int stepIndex)
{
    m_page = pageIndex;
    m_step = stepIndex;
    return true;
}

bool SlideAdapter::setJsPenetrateCmd(const QString &command)
{
    Q_UNUSED(command)
    return true;
}

bool SlideAdapter::scrollTo(int offset)
{
    Q_UNUSED(offset)
    return true;
}

bool SlideAdapter::scrollByRate(double rate, int pageIndex)
{
    m_scrollRate = rate;
    m_page = pageIndex;
    return true;
}

bool SlideAdapter::simulatedMouseEvent(
        const QString &uid, const QString &name, int type, int x, int y, int w, int h, bool isSelf)
{
    Q_UNUSED(type)
    Q_UNUSED(isSelf)
    if (!m_simulatedMouseEnabled || w <= 0 || h <= 0)
        return true;
    const int width = getContentWidth();
    const int height = getContentHeight();
    keepRemotePointer(QPoint(int(qint64(x) * width / w), int(qint64(y) * height / h)), uid, name);
    return true;
}

void SlideAdapter::keepRemotePointer(const QPoint &point, const QString &uid, const QString &name)
{
    m_remotePointer = point;
    m_remotePointerOwner = name.isEmpty() ? uid : name;
}

bool SlideAdapter::enableSimulatedMouseEvent(bool enable)
{
    m_simulatedMouseEnabled = enable;
    return true;
}

void SlideAdapter::requestSync(const QString &kind)
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!entry)
        return;
    const QString teacherId = entry->teacherId;
    if (teacherId.isEmpty())
        return;
    const User *self = context->currentUser.data();
    if (OnlineDocSession *session = OnlineDocSession::instance())
        session->requestDocSync(m_docId, kind, self ? self->id : QString(), teacherId);
}

bool SlideAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host.data() && event->type() == QEvent::Resize) {
        resize(static_cast<QResizeEvent *>(event));
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_view.data()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            Q_EMIT signal_mouseClickedEvent(int(event->type()), mouse->pos(), m_view->size());
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
