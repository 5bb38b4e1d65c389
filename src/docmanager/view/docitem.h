#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AVPlayerBaseView;
class QWidget;
class SlideAdapter;

/*
 * One document the teacher opened: its id, type, file path (the manager's
 * key), names, backup addresses and the adapter that shows it (a child of
 * the item). Audio and video documents play in a window of their own.
 *
 * The item also speaks for its document to the students: remoteOpen sends
 * its openDoc, synchronize sends a student its page, its player's state and
 * its window; the teacher's audio and video players tell the room their
 * changes. GUI thread.
 */
class DocItem : public QObject
{
    Q_OBJECT

public:
    // host: the slide frame the document's view goes in.
    DocItem(DocType::Type type,
            const QString &docId,
            const QString &filePath,
            const QString &docName,
            const QStringList &backupUrls,
            QWidget *host,
            QObject *parent = nullptr);
    ~DocItem() override;

    DocType::Type getType() const { return m_type; }
    QString getDocID() const { return m_docId; }
    // A name derived from the path alone, the same on every run: names the
    // document's blackboard cache.
    QString getFixDocID() const;
    QString getFilePath() const { return m_filePath; }
    // The file name of the path (a whiteboard's "N.blank" included).
    QString getFileName() const;
    // The name it was opened with, else the file name.
    QString getDocName() const;
    QStringList getBackupUrls() const { return m_backupUrls; }
    SlideAdapter *getSlideAdapter() const;
    int getCurrentPageIndex() const;
    // Extra data handed with openNewDoc.
    void setExtraData(const QString &data) { m_extraData = data; }
    QString extraData() const { return m_extraData; }

    bool isIsolatedWindow() const;
    QWidget *getIsolatedWindow() const;
    bool isFullScreen() const;
    void show();
    void hide();

    // Sends the document's openDoc to target (the room when empty).
    void remoteOpen(const QString &target);
    // Sends userId the asked aspects ("control", "geometry", joined by "|";
    // empty means both).
    void synchronize(const QString &aspects, const QString &userId);
    void synchronizeControl(const QString &userId);
    void synchronizeGeometry(const QString &userId);

private:
    void bindPlayer(AVPlayerBaseView *player);

    DocType::Type m_type;
    QString m_docId;
    QString m_filePath;
    QString m_docName;
    QStringList m_backupUrls;
    QString m_extraData;
    QPointer<QWidget> m_host;
    SlideAdapter *m_adapter = nullptr;
};
