#include "reportutils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace ns_report {

namespace {

const QEvent::Type guiWorkEventType = QEvent::Type(QEvent::registerEventType());

// Work travels in an event of its own, which the GUI thread runs and deletes:
// nothing of it is shared between the threads afterwards, and the hand-off is
// a plain posted event that the thread checker can follow.
class GuiWorkEvent final : public QEvent
{
public:
    explicit GuiWorkEvent(std::function<void()> work)
        : QEvent(guiWorkEventType)
        , m_work(std::move(work))
    {}
    void run() { m_work(); }

private:
    std::function<void()> m_work;
};

class GuiWorkReceiver final : public QObject
{
public:
    explicit GuiWorkReceiver(QThread *guiThread) { moveToThread(guiThread); }

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == guiWorkEventType)
            static_cast<GuiWorkEvent *>(event)->run();
    }
};

} // namespace

void runOnGuiThread(std::function<void()> work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    // Made on first use from any thread, then owned by the GUI thread.
    static GuiWorkReceiver receiver(application->thread());
    QCoreApplication::postEvent(&receiver, new GuiWorkEvent(std::move(work)));
}

QString escapeQueryValue(const QString &value)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar character : value) {
        const ushort code = character.unicode();
        const bool unsafe = code < 0x20 || code == 0x7f || code == '&' || code == '#' || code == '+'
                            || code == '=';
        if (!unsafe) {
            escaped.append(character);
            continue;
        }
        escaped.append(QLatin1Char('%'));
        escaped.append(QLatin1Char(hexDigits[code >> 4]));
        escaped.append(QLatin1Char(hexDigits[code & 0xf]));
    }
    return escaped;
}

} // namespace ns_report
