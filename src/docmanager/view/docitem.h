#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class SlideAdapter;

/*
 * One document the teacher opened: its id, type, file path (the manager's
 * key), names, backup addresses and the adapter that shows it, which the
 * item owns. Items are made by the document's container, one class per kind
 * of document: those below show in the board's slide frame (the container
 * frame); audio and video play in a window of their own (AVDocItem).
 *
 * The item also speaks for its document to the students: remoteOpen sends
 * its openDoc, synchronize sends a student its page and its window. GUI
 * thread.
 */
class DocItem : public QObject
{
    Q_OBJECT

public:
    // containerFrame: the board's slide frame, not owned.
    DocItem(const QString &id, QWidget *containerFrame, const QString &path);
    ~DocItem() override;

    DocType::Type getType() const { return m_type; }
    QString getDocID() const { return m_docId; }
    // A name derived from the path alone, the same on every run: names the
    // document's blackboard cache.
    QString getFixDocID() const { return m_fixedDocId; }
    QString getFilePath() const { return m_filePath; }
    // The name set by setFileName, else the default name (the file name of
    // the path; whiteboards and web courseware have their own).
    QString getFileName() const;
    // The file-name part of getFileName().
    QString getDocName() const;
    QStringList getBackupList() const { return m_backupList; }
    // The page the whiteboard panel shows; -1 without adapter.
    int getCurrentPageId() const;
    // Extra data handed with openNewDoc.
    void setExtraData(const QString &data) { m_extraData = data; }
    QString extraData() const { return m_extraData; }

    // Opens the document; true on success. Later calls show it again.
    virtual bool open() = 0;
    virtual bool opened() const { return false; }
    // An empty name brings back the default name.
    virtual void setFileName(const QString &name);
    virtual void setBackupList(const QStringList &backups) { m_backupList = backups; }
    virtual void hide() {}
    virtual void close() {}
    virtual SlideAdapter *getSlideAdapter() const { return m_adapter.get(); }
    virtual int getCurrentPageIndex() const;
    virtual int getCurrentStepIndex() const;
    // The page sends its interaction state to that participant.
    virtual void syncJsStatus(const QString &to);
    virtual double getCurrentScrollRate() const;
    virtual bool canSyncControl(const QString &to) const;
    virtual bool isIsolatedWindow() const { return false; }
    virtual QWidget *getIsolatedWindow() const { return nullptr; }
    // A document in the slide frame fills its area.
    virtual bool isFullScreen() const { return true; }
    virtual QRect getGeometry() const { return QRect(); }
    virtual bool isFixedSize() const { return false; }

    // Sends the document's openDoc to to (everybody when empty).
    virtual void remoteOpen(const QString &to);
    // Only a window of its own has a geometry to share.
    virtual void synchronizeGeometry(const QString &to);
    virtual void synchronizeControl(const QString &to);
    // Sends to the asked aspects ("control", "geometry", joined by "|";
    // empty means both), control first.
    virtual void synchronize(const QString &aspects, const QString &to);

Q_SIGNALS:
    void signal_fileNameChanged(const QString &name);
    void signal_openedFinished(bool opened);

public Q_SLOTS:
    // A floating window moved or resized: tells everybody, unless the
    // rectangle is larger than the container frame.
    void onGeometryUpdated(bool fullScreen, const QRect &rect);

protected:
    void setType(DocType::Type type) { m_type = type; }
    // Takes ownership.
    void setSlideAdapter(SlideAdapter *adapter);
    void setDefaultFileName(const QString &name) { m_defaultFileName = name; }
    QWidget *containerFrame() const { return m_containerFrame.data(); }
    // Opens the adapter with the path the first time; later calls succeed.
    bool openOnce(bool withBackups);
    // Whether open() ran (and the item stays so until it goes).
    bool wasOpened() const { return m_opened; }

private:
    // rect in the container frame's coordinates unless it fills the screen.
    QRect relativeToContainer(const QRect &rect, bool fullScreen) const;
    void sendGeometry(bool fullScreen, const QRect &rect, const QString &to);

    DocType::Type m_type = DocType::None;
    QString m_docId;
    QString m_fixedDocId;
    QString m_defaultFileName;
    QString m_fileName;
    QString m_filePath;
    QStringList m_backupList;
    QString m_extraData;
    QPointer<QWidget> m_containerFrame;
    std::unique_ptr<SlideAdapter> m_adapter;
    bool m_opened = false;
};

// A blank whiteboard page, named after the moment it was made.
class WhiteBoardDocItem : public DocItem
{
    Q_OBJECT

public:
    WhiteBoardDocItem(const QString &id, QWidget *containerFrame, const QString &path);

    bool open() override { return openOnce(false); }
    bool opened() const override { return true; }
};

class ImageDocItem : public DocItem
{
    Q_OBJECT

public:
    ImageDocItem(const QString &id, QWidget *containerFrame, const QString &path);

    bool open() override { return openOnce(false); }
    bool opened() const override { return wasOpened(); }
};

// A local presentation, which this system cannot show (see PPTAdapter).
class PPTDocItem : public DocItem
{
    Q_OBJECT

public:
    PPTDocItem(const QString &id, QWidget *containerFrame, const QString &path);

    bool open() override { return openOnce(false); }
    bool opened() const override { return wasOpened(); }
};

// Web courseware of any kind (PDF, Word, questions ...): type 5, the kind
// handed to its player. Its default name is the page's title.
class WebPPTDocItem : public DocItem
{
    Q_OBJECT

public:
    WebPPTDocItem(const QString &id,
                  QWidget *containerFrame,
                  const QString &path,
                  DocType::Type kind);

    bool open() override { return openOnce(true); }
    bool opened() const override { return wasOpened(); }

private:
    void onTitleChanged(const QString &title);
};
