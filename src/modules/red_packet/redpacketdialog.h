#pragma once

#include "view/common/framebase.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>

class CefWebAdapter;
class CefWebView;
class DragBar;
class QCloseEvent;
class QResizeEvent;

/*
 * The red-packet game's window: a floating frame with the game's page from
 * the "redPacketUrl" service. The teacher's page runs the game; the class's
 * "redEnvelope" messages reach the window through the class board: a start
 * begins a game (saved with the class on a teacher's client, so that a
 * teacher who comes back within 180 seconds gets it back), an award goes to
 * the teacher's page, a stop ends the game. The window stays open after a
 * game; closing waits for the browser view.
 *
 * The page reaches the window through "NBRDocJSSDK": the class it plays in
 * (StartRedPacket), the teacher's class with the online students and the
 * user's token (getClassInfo, only to a page of the game's own address) and
 * a close. It hears when the message channel comes and goes. GUI thread.
 */
class RedPacketDialog : public FrameBase
{
    Q_OBJECT

public:
    explicit RedPacketDialog(QWidget *parent);
    ~RedPacketDialog() override;

    // The teacher's and the student's page; nothing while the window shows.
    void teacherStart();
    void studentStart();
    // Ends the game; notifyPage tells a shown page.
    void stop(bool notifyPage);
    // The "args" of a "redEnvelope" start or award.
    void handleStartMsg(const QString &args);
    void handleAwardMsg(const QString &args);
    // Teacher: opens the saved game again while it runs.
    void restoreLastInteractive();
    void openUrl(const QString &url);

    QString url() const { return m_url; }

public Q_SLOTS:
    void CloseWindow();
    // Compact JSON for the page; "" without a user or class.
    QString getClassInfo();
    QString StartRedPacket();
    void slot_streamLogInSuccess();
    void slot_streamDisconnect();
    void slot_loadFailed();
    void resizeWindow(int width, int height);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initView();
    void registerPageHandlers();
    // Runs page function with argument through the call template.
    void callPage(const QString &function, const QString &argument = QString());
    bool callerIsGamePage() const;
    // The teacher's page address for the current step.
    QString teacherUrl(qint64 secondsSinceBegin) const;
    void centre();

    QPointer<CefWebView> m_webView;
    QPointer<CefWebAdapter> m_webAdapter;
    QPointer<DragBar> m_dragBar;
    QString m_strCover = QStringLiteral("0");
    QString m_strType = QStringLiteral("0");
    // Student id to points, from every start's "option" list.
    QMap<QString, QString> m_mapPoints;
    QString m_strInteractionId = QStringLiteral("0");
    QString m_strStep = QStringLiteral("1");
    QDateTime m_beginTime;
    QString m_url;
};
