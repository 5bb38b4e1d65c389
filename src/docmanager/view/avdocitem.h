#pragma once

#include "docmanager/view/docitem.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSharedPointer>

class AVPlayerBaseView;
class ReportOnlineDocInfo;

Q_DECLARE_LOGGING_CATEGORY(lcMediaDoc)

/*
 * An audio or video document: it plays in a player window of its own over
 * the main window, never in the slide frame, so it has no slide adapter.
 * The item owns the player view and speaks for it to the room: play state,
 * window geometry, activation and the question for the students' positions.
 * Hiding the window (its close or minimise button, or hide()) closes the
 * document through the document manager, which destroys the item.
 *
 * close() keeps the play position: the next open() makes a fresh view that
 * starts there. GUI thread only; the view's signals arrive directly.
 */
class AVDocItem : public DocItem
{
    Q_OBJECT

public:
    AVDocItem(const QString &id, QWidget *containerFrame, const QString &path);
    ~AVDocItem() override;

    bool opened() const override { return m_opened; }
    // Stores the name; the player shows it.
    void setFileName(const QString &name) override;
    // Pauses and hides the window, and the manager removes the document,
    // which destroys this item before hide() returns.
    void hide() override;
    void close() override;
    bool canSyncControl(const QString &to) const override;
    bool isIsolatedWindow() const override { return true; }
    QWidget *getIsolatedWindow() const override;
    bool isFullScreen() const override { return false; }
    // The view's geometry in its parent; all zero without a view.
    QRect getGeometry() const override;
    // Tells to the player's state, unless it still preloads its media.
    void synchronizeControl(const QString &to) override;

    // Makes the view when there is none.
    virtual void createPlayer() = 0;

Q_SIGNALS:
    void signal_playStateChanged(int playState, int position);

protected Q_SLOTS:
    void onPlayerControlUpdated(int playState, int position);
    void onPlayerHidden();
    void onRequestProgress();
    void onPlayerActivated();
    void onLoadSuccess();
    void onLoadError(int code, const QString &message);

protected:
    virtual void onLoadedNotify() = 0;
    virtual void onLoadErrorNotify(int code, const QString &message) = 0;

    AVPlayerBaseView *view() const;
    // Takes the new view, sets it up over the container frame and binds it.
    void adoptView(AVPlayerBaseView *view);
    // Shows the view again when the item is open already.
    bool showAgain();
    // Opens the media in the view at the position the last close() left;
    // false when the view has nothing to play.
    bool openInView();
    // The opening went out: the item is open, and the report of the opening
    // starts (its result follows the view's load result once).
    void finishOpen(const char *logPrefix);
    // The view's load result, logged under the item's class; the first
    // result of an opening is reported, later ones are not.
    void reportLoaded();
    void reportLoadError(int code, const QString &message);
    // The explicit name given by setFileName; empty when none was.
    QString explicitFileName() const { return m_explicitName; }
    void bindSignals();
    void unBindSignals();
    void destroyView();

private:
    void reportLoadResult(int status, const QString &text);

    QPointer<AVPlayerBaseView> m_view;
    bool m_opened = false;
    int m_resumePosition = 0;
    QString m_explicitName;
    QSharedPointer<ReportOnlineDocInfo> m_report;
};
