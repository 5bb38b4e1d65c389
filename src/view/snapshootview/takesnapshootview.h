#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QTimer>

class QLabel;
class SnapMaskFrame;

/*
 * The full-screen window of a region screenshot taken in class: it grabs the
 * primary screen, shows the still picture under the region mask and acts on
 * the selection. A sent selection becomes a temporary JPEG for the chat (any
 * source but "tuya") or the whiteboard ("tuya"), also on the clipboard and,
 * where the profile says so, at the lesson upload service; a saved one
 * becomes a JPEG on the desktop; a cancel only hides. The class board makes
 * one, with itself as parent, and reuses it. GUI thread.
 */
class TakeSnapshootView : public QMainWindow
{
    Q_OBJECT

public:
    explicit TakeSnapshootView(QWidget *parent);

    void setupView();
    // Starts one screenshot for source. One while the window shows starts
    // over: the window hides and the screen is grabbed a moment later, once
    // what lay beneath it is on the screen again.
    void takeSnapImage(const QString &source);

    // The selected part, corners topLeft and bottomRight (that one outside),
    // as a JPEG in the private picture folder; fileName and filePath are set
    // even when writing fails.
    bool saveCapturedImageToTemp(QPoint topLeft,
                                 QPoint bottomRight,
                                 QString &fileName,
                                 QString &filePath);

    QString source() const { return m_source; }
    SnapMaskFrame *mask() const { return m_mask; }
    QLabel *contentLabel() const { return m_contentLabel; }

public Q_SLOTS:
    void selectSnapResult(QPoint topLeft, QPoint bottomRight);
    void snapsavetoLocal(QPoint topLeft, QPoint bottomRight);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *createContentlabel();
    // Shows the primary screen's picture under the mask.
    void grabScreen();
    // Resets the mask and hides the window before the grab or the result.
    void closeMask();
    // The selected part of the grabbed picture as a JPEG at path.
    bool saveSelection(QPoint topLeft, QPoint bottomRight, const QString &path) const;
    bool isWhiteboardSource() const;
    void sendEvent(const QString &event);

    QString m_source;
    QLabel *m_contentLabel = nullptr;
    SnapMaskFrame *m_mask = nullptr;
    QTimer m_regrabTimer;
};
