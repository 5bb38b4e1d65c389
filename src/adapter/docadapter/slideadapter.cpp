#include "adapter/docadapter/slideadapter.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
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

bool SlideAdapter::openPresentationWithBackups(const QString &url, const QStringList &backupUrls)
{
    if (url.isEmpty())
        return false;
    m_url = url;
    m_backupUrls = backupUrls;
    m_closed = false;
    return true;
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

void SlideAdapter::toPage(int page, int step)
{
    m_page = page;
    m_step = step;
}

void SlideAdapter::scrollByRate(double rate, int page)
{
    m_scrollRate = rate;
    m_page = page;
}

void SlideAdapter::simulatedMouseEvent(
        const QString &uid, const QString &name, int type, int x, int y, int w, int h, bool isSelf)
{
    Q_UNUSED(type)
    Q_UNUSED(isSelf)
    if (!m_simulatedMouseEnabled || w <= 0 || h <= 0)
        return;
    const int width = getContentWidth();
    const int height = getContentHeight();
    m_remotePointer = QPoint(int(qint64(x) * width / w), int(qint64(y) * height / h));
    m_remotePointerOwner = name.isEmpty() ? uid : name;
}

bool SlideAdapter::eventFilter(QObject *watched, QEvent *event)
{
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
