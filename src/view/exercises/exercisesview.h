#pragma once

#include "view/dialog/confirmdialog.h"
#include "view/dialog/dialogbase.h"

#include <QLabel>
#include <QPointer>
#include <QString>

class CefWebView;
class DragEdgeBase;
class ExercisesCefWebAdapter;
class ExercisesMask;
class ExercisesViewDragBar;
class QRCodeDisplayDialog;
class QTimer;
class SnapImageViewer;

/*
 * The normal exercise window, base of its teacher and student forms: a
 * frameless dialog with the exercise page under a title bar of its own, over
 * a mask that dims the class room. The page drives it through its bridge:
 * title-bar buttons, size, a snapshot of the teacher's blackboard or a
 * picture uploaded for the page, the big-picture viewer, the phone-upload
 * dialog, a picture put onto the whiteboard, toasts and the exercise's steps
 * for the exercises manager. Every handled request is echoed to the page's
 * log.
 *
 * A snapshot and an upload are each awaited photoWaitMs() (3000 ms): what
 * comes later is dropped and the page gets the empty photo result instead.
 *
 * Closing takes two passes while the page is alive: the first hides the
 * window and starts closing the browser, and is refused; the browser's
 * close brings the second, which deletes the window (Qt::WA_DeleteOnClose).
 * The manager hears of both. GUI thread.
 */
class ExercisesView : public DialogBase
{
    Q_OBJECT

public:
    explicit ExercisesView(QWidget *parent);
    ~ExercisesView() override;

    // Shows the window over the class room with the page at url; parent is
    // the board the mask dims.
    virtual void showView(QWidget *parent, const QString &url);
    // Opens another address, or reloads the page when url is empty.
    virtual void refreshshowView(const QString &url);
    void openUrl(const QString &url);

    int getWindowLevel() const;
    void deleteImageViewer();
    void sendPicToServer(const QString &name, int width, int height, const QString &path);
    // The photo result to the page, when there is a bridge.
    void notifyjsPic(const QString &name, const QString &url, int width, int height);

    ExercisesCefWebAdapter *pageAdapter() const;
    // Null once the window has started to close.
    CefWebView *browserView() const;
    ExercisesViewDragBar *titleBar() const { return dragBar; }
    DragEdgeBase *edgeResizer() const { return dragEdge; }
    ExercisesMask *roomMask() const;
    SnapImageViewer *pictureViewer() const;
    QRCodeDisplayDialog *phoneUploadDialog() const;
    QString pageUrl() const { return url; }
    QString pageTitle() const { return title; }
    QString step() const { return currentStep; }
    // Where the blackboard snapshot for the page is written.
    static QString blackboardSnapshotPath();

    static int photoWaitMs();
    // Test seam: a shorter wait for snapshots and uploads.
    static void setPhotoWaitMs(int milliseconds);

Q_SIGNALS:
    // The window is to close; reaches close() queued.
    void signal_close();

protected:
    // Asked before the close button closes the window; true lets it close.
    virtual bool doConfirm() { return true; }
    virtual void afterUrlChanged() {}
    // Appended to the address that showView opens.
    virtual QString AddAfterUrl() { return QString(); }
    virtual void doGoBack();
    virtual void doRefreshClicked();
    virtual void doApplicationStateChanged(Qt::ApplicationState state);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public Q_SLOTS:
    // A picture upload of the business client has ended.
    void slot_uploadpicFinished(const QString &sendertag,
                                const QString &filename,
                                const QString &picurl,
                                int width,
                                int height);
    // Uploads the picture at path under strName; the page gets the result.
    void slot_uploadPic(QString strName, QString path);
    // The title bar's close button.
    virtual void slot_closeWindow();

protected Q_SLOTS:
    void slot_applicationStateChanged(Qt::ApplicationState state);
    void slot_saveBlackboardend(QString path);
    void slot_screenShotTimerOut();
    void slot_uploadImageTimerOut();
    void CloseWindow();
    void slot_titleChanged(QString newTitle);
    void slot_urlChanged(QString newUrl);
    void slot_maxClicked();
    void slot_resetClicked();
    void slot_refreshClicked();
    void slot_goBack(bool checked);
    void slot_resizeWindow(int width, int height);
    void slot_hideGoBack();
    void slot_showGoBack();
    void slot_showBig(QString strurl, QString strname, int width, int height);
    void slot_insertToScribble(QString strurl, QString strname);
    void slot_exerciseStart(QString strcmd, bool bimagehave);
    void slot_exerciseTeaching(QString strcmd);
    void slot_exercisesAnswerEnd(QString strcmd);
    void slot_exerciseEnd();
    void slot_screenShot();
    void slot_enableCloseBtn();
    void slot_disableCloseBtn();
    void slot_notifyRemainTime(int seconds);
    void slot_currentStep(QString step);
    void slot_hideRefreshBtn();
    void slot_showRefreshBtn();
    void slot_hideMaxResetBtn();
    void slot_showMaxResetBtn();
    void slot_showMinBtn(bool show);
    void slot_showQRcode();
    void slot_showStudentSubmitOKToast();
    void slot_showStudentSubmitFailToast();
    void slot_scanQRCodeUpload(QString picurl);

protected:
    // "%1::%2" of the run-time class and function, for log lines.
    QString logName(const char *function) const;
    // Sends the page the echo of a request it made, when there is a bridge.
    void echo(const QString &line);

    QPointer<CefWebView> webView;
    QPointer<ExercisesCefWebAdapter> webAdapter;
    DragEdgeBase *dragEdge = nullptr;
    QString title;
    ExercisesViewDragBar *dragBar = nullptr;
    QPointer<SnapImageViewer> imageViewer;
    QTimer *screenShotTimer = nullptr;
    QPointer<QRCodeDisplayDialog> qrCodeDialog;
    QString currentStep;
    int windowlevel = 6;
    QTimer *uploadTimer = nullptr;
    QPointer<ExercisesMask> mask;
    QString url;
    // The page said the answer of the exercise it shows was submitted.
    bool answerSent = false;

private:
    void initView();
    void setTitle(const QString &newTitle);
    // The main window's level back to 0, the mask gone, the manager told.
    void slot_finished();
};

/*
 * The translucent black layer that dims the class room under the exercise
 * window: a widget of its owner that becomes an overlay of the room around
 * the owner when shown. GUI thread.
 */
class ExercisesMask : public QLabel
{
    Q_OBJECT

public:
    explicit ExercisesMask(QWidget *owner);
    ~ExercisesMask() override;

    // The level of the window it lies under: it keeps one less.
    void setWindowLevel(int windowLevel);
    void showMask();
    int level() const { return m_level; }

public Q_SLOTS:
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_level = 0;
};

/*
 * The confirmation the exercise windows ask before they close: built as a
 * ConfirmDialog, but run as a plain modal dialog, so it shows even while the
 * main window tracks another shown dialog (the exercise window itself).
 */
class ExercisesConfirmDialog : public ConfirmDialog
{
    Q_OBJECT

public:
    using ConfirmDialog::ConfirmDialog;

    // The caller deletes the dialog (deleteLater() after exec()).
    static ExercisesConfirmDialog *createInst(QWidget *parent,
                                              E_ConfirmDlgType type,
                                              bool modal,
                                              const QStringList &buttonTexts,
                                              const QStringList &hintTexts);

public Q_SLOTS:
    int exec() override;
};
