#pragma once

#include "view/common/framebase.h"

#include <QPoint>
#include <QSize>
#include <QStackedLayout>
#include <QString>

class DownloadManager;
class LoopMovie;
class QFrame;
class QLabel;
class QMouseEvent;
class QScrollArea;
class QToolButton;

/*
 * The floating window that shows one picture of the class at a larger size:
 * a chat picture or an exercise's answer photo. The picture is downloaded
 * (http and https only) into the private picture folder once per URL and
 * name, fitted into an 800 x 600 window and can then be zoomed (buttons,
 * Ctrl+wheel, pinch), panned once larger than the window, rotated, saved on
 * the desktop and, by a teacher who is not sharing the screen, put on the
 * whiteboard. The caller deletes the previous viewer before it opens a new
 * one. GUI thread.
 */
class SnapImageViewer : public FrameBase
{
    Q_OBJECT

public:
    SnapImageViewer(QWidget *parent, const QString &url);

    // The picture at url, cached under url and name; width and height are
    // the caller's and not used.
    void showImage(const QString &url, const QString &name, int width, int height);

    // Lower-case hexadecimal MD5 of the UTF-8 bytes of text.
    static QString getMD5(const QString &text);

    QString pictureUrl() const { return m_url; }
    QString localPath() const { return m_localPath; }
    QSize displaySize() const { return QSize(m_displayWidth, m_displayHeight); }
    double zoomFactor() const { return m_zoomFactor; }
    int rotation() const { return m_rotation; }
    bool isDownloading() const { return m_downloading; }
    bool downloadFailed() const { return m_downloadFailed; }
    QLabel *pictureLabel() const { return m_pictureLabel; }
    QScrollArea *pictureArea() const { return m_pictureArea; }
    QWidget *toolBar() const { return m_toolBar; }

    // Sides of the window the fitted picture keeps clear.
    static constexpr int pictureMargin = 8;
    static constexpr double zoomInStep = 1.1;
    static constexpr double zoomOutStep = 0.9;
    static constexpr double largestZoom = 3;
    static constexpr double smallestZoom = 0.333;
    // How far the pointer goes before a drag on the picture pans it.
    static constexpr int panThreshold = 9;

public Q_SLOTS:
    void selectclose(bool checked = false);
    void selectdownload(bool checked = false);
    void downloadfinished(QString filename, bool success);
    void slot_zoomIn();
    void slot_zoomOut();
    void slot_insertImageToWhiteBoard();
    void slot_rotate();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setupview();
    QWidget *createToolBar(QWidget *parent);
    void createLoadingFrame();
    void getpicture(const QString &url, const QString &key);
    void startdownload(const QString &url, const QString &localPath);
    void updatePicView();
    void showStateImage(const QString &resource);
    void scaleImage(double factor);
    void zoom(bool in);
    bool isPannable() const;
    // Consumes a move on the picture once it pans.
    bool panPicture(QMouseEvent *event);
    void showTipDialogWithKey(const QString &key, bool modal);
    void showTipDialog(const QString &text, bool modal);
    // Runs the tip beside the dialog the main window already shows.
    void runOwnTip(const QString &text, bool announce);

    QString m_url;
    QString m_cacheKey;
    QString m_localPath;
    int m_windowWidth = 800;
    int m_windowHeight = 600;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    double m_zoomFactor = 1.0;
    int m_rotation = 0;
    bool m_downloading = false;
    bool m_downloadFailed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    bool m_panning = false;
    bool m_panStarted = false;
    QPoint m_lastPanPos;

    QScrollArea *m_pictureArea = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QToolButton *m_closeButton = nullptr;
    QWidget *m_toolBar = nullptr;
    QToolButton *m_zoomInButton = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QFrame *m_loadingFrame = nullptr;
    LoopMovie *m_loadingMovie = nullptr;
    DownloadManager *m_downloadManager = nullptr;
};

/*
 * A stacked layout that shows all its widgets at once, each one over the
 * others at its preferred size, placed by its own alignment within the
 * layout's area and then shifted by its own offset: the viewer floats its
 * close button and tool bar over the picture with it. The alignment is the
 * layout item's; the offset is the widget's property "positionOffset", so the
 * layout keeps no state of its own. An alignment is honoured only when it is
 * exactly one flag of its direction; anything else places at the left or top.
 */
class OverlayStackLayout : public QStackedLayout
{
    Q_OBJECT

public:
    explicit OverlayStackLayout(QWidget *parent = nullptr);
    explicit OverlayStackLayout(QLayout *parentLayout);

    int insertWidget(int index, QWidget *widget, Qt::Alignment alignment);
    int insertWidget(int index, QWidget *widget, Qt::Alignment alignment, const QPoint &offset);

    void setGeometry(const QRect &rect) override;

public Q_SLOTS:
    void setStackingMode(QStackedLayout::StackingMode mode);
    void setOffset(QWidget *widget, const QPoint &offset) const;
    void doLayout() const;
    // For the widget whose signal invoked the slot; nothing for any other sender.
    void setSenderOffset(const QPoint &offset) const;
    void setSenderAlignment(Qt::Alignment alignment);
};
