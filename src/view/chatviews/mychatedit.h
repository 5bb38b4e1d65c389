#pragma once

#include <QTextEdit>

/*
 * The native text box under the chat page. It follows the chat's state: it
 * waits (disabled) until the chat page has logged in, is ready while logged
 * in, and is disabled while the own user is muted, each with its hint.
 * Sending (the message limits, pictures and the rate limit) comes with the
 * chat editor's send path; until then nothing leaves the box. GUI thread.
 */
class MyChatEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit MyChatEdit(QWidget *parent = nullptr);

    // Back to waiting for the chat: empty and disabled.
    void reset();
    void onChatLogInSuccess();
    void onChatDisconnect();
    // Muted: disabled until unmuted.
    void onChatMuted(bool muted);

Q_SIGNALS:
    // A message to send; stateok is false while the chat is not logged in.
    void confirmSend(const QString &message, bool stateok);
    // Experience lessons: the message is only echoed in the page.
    void confirmSendInExperienceLesson(const QString &message);

private:
    void setState(bool enabled, const char *hintKey);
};
