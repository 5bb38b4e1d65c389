// The sources a screen share can capture: the machine's screens as Qt
// knows them and the display's windows, each with a thumbnail of what it
// shows; or the sources a test has named.

#include "trtckit.h"
#include "trtckittest.h"

#include <desktopwindows.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <mutex>
#include <vector>

namespace {

using Lock = std::lock_guard<std::mutex>;

struct Scripted
{
    std::mutex mutex;
    bool set = false;
    TRtcKitTest::ShareSources sources;
};

Scripted &scripted()
{
    static Scripted instance;
    return instance;
}

// The texts and pixels of each source live with the list until release().
class SourceList final : public trtc::ITRTCScreenCaptureSourceList
{
public:
    void add(const TRtcKitTest::ShareSource &source, const QImage &thumbnail)
    {
        Entry entry;
        entry.source = source;
        entry.name = source.name.toUtf8();
        entry.thumbnail = thumbnail.convertToFormat(QImage::Format_ARGB32);
        m_entries.push_back(std::move(entry));
    }

    uint32_t getCount() override { return uint32_t(m_entries.size()); }

    trtc::TRTCScreenCaptureSourceInfo getSourceInfo(uint32_t index) override
    {
        trtc::TRTCScreenCaptureSourceInfo info;
        if (index >= m_entries.size())
            return info;
        const Entry &entry = m_entries[index];
        info.type = entry.source.type;
        info.sourceId = reinterpret_cast<trtc::TXView>(quintptr(entry.source.id));
        info.sourceName = entry.name.constData();
        info.isMainScreen = entry.source.mainScreen;
        if (!entry.thumbnail.isNull()) {
            info.thumbBGRA.buffer = reinterpret_cast<const char *>(entry.thumbnail.constBits());
            info.thumbBGRA.length = uint32_t(entry.thumbnail.sizeInBytes());
            info.thumbBGRA.width = uint32_t(entry.thumbnail.width());
            info.thumbBGRA.height = uint32_t(entry.thumbnail.height());
        }
        return info;
    }

    void release() override { delete this; }

private:
    struct Entry
    {
        TRtcKitTest::ShareSource source;
        QByteArray name;
        QImage thumbnail;
    };
    std::vector<Entry> m_entries;
};

TRtcKitTest::ShareSources machineSources()
{
    TRtcKitTest::ShareSources sources;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        sources.append({trtc::TRTCScreenCaptureSourceTypeScreen,
                        quint64(i),
                        screens.at(i)->name(),
                        screens.at(i) == QGuiApplication::primaryScreen()});
    const QVector<KitBase::TitledWindow> windows = KitBase::titledWindows();
    for (const KitBase::TitledWindow &window : windows)
        sources.append({trtc::TRTCScreenCaptureSourceTypeWindow, window.id, window.title, false});
    return sources;
}

// What a screen or a window of the display shows now, within the size; null
// for a screen Qt does not have or a window a test named (no such window may
// exist).
QImage thumbnail(const TRtcKitTest::ShareSource &source, const QSize &size, bool scripted)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool window = source.type == trtc::TRTCScreenCaptureSourceTypeWindow;
    if (size.isEmpty() || screens.isEmpty() || (window && scripted)
        || (!window && source.id >= quint64(screens.size())))
        return QImage();
    const QPixmap shot = window ? QGuiApplication::primaryScreen()->grabWindow(WId(source.id))
                                : screens.at(int(source.id))->grabWindow(0);
    return shot.isNull()
                   ? QImage()
                   : shot.toImage().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

namespace TRtcKit {

trtc::ITRTCScreenCaptureSourceList *screenCaptureSources(const QSize &thumbnailSize)
{
    TRtcKitTest::ShareSources sources;
    {
        Lock lock(scripted().mutex);
        sources = scripted().set ? scripted().sources : TRtcKitTest::ShareSources();
    }
    const bool scripted = !sources.isEmpty();
    if (!scripted)
        sources = machineSources();
    auto *list = new SourceList;
    for (const TRtcKitTest::ShareSource &source : qAsConst(sources))
        list->add(source, thumbnail(source, thumbnailSize, scripted));
    return list;
}

void resetScreenSources()
{
    Lock lock(scripted().mutex);
    scripted().set = false;
    scripted().sources.clear();
}

} // namespace TRtcKit

namespace TRtcKitTest {

void setShareSources(const ShareSources &sources)
{
    Lock lock(scripted().mutex);
    scripted().set = true;
    scripted().sources = sources;
}

} // namespace TRtcKitTest
