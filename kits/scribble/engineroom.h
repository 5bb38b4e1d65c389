#pragma once

#include "counted.h"
#include "roomlink.h"
#include "strokewire.h"

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

namespace ScribbleKit {

class DrawArea;

// Where DllInit pointed the engine.
struct ServiceAddress
{
    QString host;
    quint16 port = 0;
    QString bucket;
};
ServiceAddress &serviceAddress();

/*
 * One whiteboard room: the strokes of every document of the room, page by
 * page, kept in step with the room service, the pen the local user draws
 * with, and the pictures the strokes show. Its areas draw and edit the
 * strokes of one document each.
 */
class EngineRoom : public QObject, public Counted<Scribble::IRoom, Scribble::Interface_Room>
{
    Q_OBJECT

public:
    EngineRoom();
    ~EngineRoom() override;

    // Scribble::IRoom
    bool Init(int role,
              Scribble::IRoomNotifyCallBack *notify,
              Scribble::IRoomOperateCallBack *operate,
              int,
              int,
              int) override;
    void SetDelegate(Scribble::IRoomDelegate *roomDelegate) override;
    void setLanguage(const QString &language) override;
    void setLargeClass(bool large) override;
    void setMultiUser(bool multiUser) override;
    void setAccessToken(const QString &token) override;
    void authorize(int userId, Scribble::Permission permission) override;
    void EnterRoom(int userId, const QString &roomId, int type, const QString &userName) override;
    void LeaveRoom() override;
    void Close() override;
    void destroyRoom() override;
    void EnableDraw(bool enable) override;
    Scribble::PenType getPenType() override { return m_penType; }
    void setPenType(Scribble::PenType type) override;
    QColor getPenColor() override { return m_penColour; }
    void setPenColor(const QColor &colour) override { m_penColour = colour; }
    int getPenWidth() override { return m_penWidth; }
    void setPenWidth(int width) override { m_penWidth = qBound(1, width, 100); }
    int getFontSize() override { return m_fontSize; }
    void setFontSize(int size) override { m_fontSize = qBound(6, size, 200); }
    int getSmartEraserWidth() override { return m_eraserWidth; }
    void setSmartEraserWidth(int width) override { m_eraserWidth = qBound(1, width, 100); }
    void setDashPattern(const QVector<double> &pattern) override;
    void disableSync(bool disable) override { m_syncDisabled = disable; }
    bool syncEnabled() override { return !m_syncDisabled; }
    void replayScribble(const QByteArray &message) override;

    // For the areas.
    int userId() const { return m_userId; }
    bool drawEnabled() const { return m_drawEnabled; }
    QVector<double> dashPattern() const { return m_dashes; }
    QString newStrokeId();
    QVector<StrokeWire::Stroke> strokes(const QString &docId, int page) const;
    // share: whether the room's other members get the change too.
    void addStrokes(const QString &docId,
                    int page,
                    const QVector<StrokeWire::Stroke> &strokes,
                    bool share);
    void removeStrokes(const QString &docId, int page, const QStringList &ids, bool share);
    void forgetDocument(const QString &docId);
    const QHash<QString, QImage> &images() const { return m_images; }
    void keepImage(const QString &url, const QImage &image);
    Scribble::IRoomDelegate *roomDelegate() const { return m_delegate; }
    void attachArea(DrawArea *area);
    void detachArea(DrawArea *area);
    // Told to the room's user as well as to the area's.
    void announceHistory(bool canUndo, bool canRedo);

Q_SIGNALS:
    void pageChanged(const QString &docId, int page);
    void imagesChanged();
    // Drawing was switched on or off, or the pen changed.
    void inputChanged();

protected:
    void destroy() override;

private:
    enum class State { Idle, Entering, Entered, Reconnecting };

    void onLinkOpened();
    void onLinkClosed(const QString &reason);
    void onReceived(const StrokeWire::Message &message, const QByteArray &line);
    void applyIncoming(const StrokeWire::Message &message);
    void fetchImages(const QVector<StrokeWire::Stroke> &strokes);
    void send(const StrokeWire::Message &message);
    // Runs after the current call, outside the caller's stack.
    void later(std::function<void()> call);

    Scribble::IRoomNotifyCallBack *m_notify = nullptr;
    Scribble::IRoomOperateCallBack *m_operate = nullptr;
    Scribble::IRoomDelegate *m_delegate = nullptr;
    int m_role = 0;
    int m_userId = 0;
    QString m_roomId;
    QString m_userName;
    QString m_token;
    QString m_language;
    bool m_largeClass = false;
    bool m_multiUser = false;
    State m_state = State::Idle;
    bool m_everEntered = false;
    // Whether the current link was made, and how many links this entry made.
    bool m_linkOpened = false;
    int m_entryLinks = 0;
    // Between the service's pullBegin and pullEnd.
    bool m_pulling = false;
    bool m_closed = false;
    bool m_drawEnabled = false;
    bool m_syncDisabled = false;
    Scribble::PenType m_penType = Scribble::PenType_Pen;
    QColor m_penColour = QColor(0xd2, 0x00, 0x00);
    int m_penWidth = 3;
    int m_fontSize = 24;
    int m_eraserWidth = 3;
    QVector<double> m_dashes;
    // The drawing rights this teacher gave, by member.
    QHash<int, Scribble::Permission> m_rights;
    quint64 m_strokeCount = 0;
    QString m_idPrefix;
    QHash<QString, QMap<int, QVector<StrokeWire::Stroke>>> m_documents;
    QSet<QString> m_announcedDocs;
    QList<DrawArea *> m_areas;
    QHash<QString, QImage> m_images;
    QSet<QString> m_imagesAsked;
    QNetworkAccessManager *m_network = nullptr;
    RoomLink m_link;
    QTimer m_retry;
};

} // namespace ScribbleKit
