#pragma once

#include <QFrame>
#include <QString>

class MyChatEdit;

/*
 * The strip under the chat page: the chat editor, laid out for the class
 * type. The tool row (snapshot, load picture, mute all) and the send button
 * come with the chat's snapshot and send paths; until then the mute results
 * change nothing here. GUI thread.
 */
class ChatInputFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ChatInputFrame(QWidget *parent = nullptr);

    virtual void setup();
    virtual void reset();
    virtual int getDefaultHeight() const;

    // Null before setup().
    MyChatEdit *getChatEditor() const { return m_chatEditor; }
    // The own user was muted (true) or unmuted: a non-teacher loses the
    // snapshot and picture buttons meanwhile.
    void setButtonEnable(bool mute);

public Q_SLOTS:
    void slotUnspeakOpResult(QString targetid, QString unspeak, int result);
    void slotUnspeakList(QString unspeaklist);

private:
    MyChatEdit *m_chatEditor = nullptr;
};
