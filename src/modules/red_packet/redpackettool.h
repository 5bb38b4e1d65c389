#pragma once

#include "classtools/classtool.h"

#include <QPointer>

class QJsonObject;
class RedPacketDialog;
class WebOnlineTestDialog;

/*
 * The red packets on one board: the game (a window whose page runs the
 * packet rain, driven by the "redEnvelope" messages of the game's session)
 * and the interaction (a page window driven by the red-packet commands the
 * page channel relays: "startRP", "closeRP", "reportRP").
 *
 * The teacher opens the game from the tool case, gets a saved game back
 * when a small class is entered again, and opens the interaction page. A
 * student's game window covers the course area; the student's interaction
 * page is made once the board is set up, stays hidden until a packet for
 * this student starts, and is made anew once a packet closes. Both close on
 * the room's commands, not with the class tools. GUI thread.
 */
class RedPacketTool : public ClassTool
{
    Q_OBJECT

public:
    using ClassTool::ClassTool;

    // Teacher: the game, from the tool case.
    void openForTeacher(ClassToolHost &host) override;
    // Student: a red-packet command the page channel relayed.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;

    // The game window, made over parent the first time.
    RedPacketDialog *game(QWidget *parent);
    // The game window while it shows, else null.
    RedPacketDialog *shownGame() const;
    // The "args" of the game's messages, to the game window there is; a
    // message with no window is dropped with a warning.
    void startGame(const QString &args);
    void awardGame(const QString &args);
    // Ends the game; notifyPage tells a shown page.
    void stopGame(bool notifyPage);
    // A student's game window opens with the start.
    void startGameForStudent(ClassToolHost &host, const QString &message);
    // The student's game window covers the course area shown now.
    void fitGameToCourseArea(ClassToolHost &host);
    // Teacher (a small class entered again): the game saved as running
    // opens again.
    void restoreGame(ClassToolHost &host);

    // Teacher: the interaction page of a normal (1) or a started (2) packet.
    void openInteractionPage(ClassToolHost &host, int redType);
    // Teacher: a red-packet command the page channel relayed.
    void receiveOnTeacher(ClassToolHost &host, const QString &command);

    // Student: the hidden interaction page, made anew.
    void setUpInteractionPage(ClassToolHost &host);
    // Student: the page covers the slides.
    void fitInteractionPage(ClassToolHost &host);
    void hideInteractionPage();
    // Student: the page's channel told the room it is ready.
    void interactionPageReady();
    // Student: the channel stopped the interaction; the page is made anew.
    void stopInteraction(ClassToolHost &host);
    WebOnlineTestDialog *interactionPage() const;

private:
    void startInteraction(ClassToolHost &host, const QJsonObject &args, const QString &command);
    void closeInteraction(ClassToolHost &host, const QString &command);
    void renewInteractionPage(ClassToolHost &host);
    RedPacketDialog *gameOrWarn() const;
    void sendPageCommand(const QJsonObject &command);
    QWidget *studentWindowParent(ClassToolHost &host) const;

    QPointer<RedPacketDialog> m_game;
    QPointer<WebOnlineTestDialog> m_interactionPage;
    int m_interactionMode = 2;
    int m_interactionId = 0;
};
