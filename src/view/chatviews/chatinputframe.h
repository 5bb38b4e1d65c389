#pragma once

#include <QFrame>
#include <QString>

class MyChatEdit;
class QBoxLayout;
class QPushButton;

/*
 * The strip under the chat page: a row of tool buttons (snapshot, load
 * picture, and the teacher's mute-all), the chat editor and the send button,
 * laid out for the class type. The tool row needs a logged-in user (a
 * token); the load-picture button depends on the class type and role. The
 * teacher's mute-all button shows whether the whole class is believed muted:
 * it changes at the click, on a confirmed result and on a mute list that
 * holds only everyone. GUI thread.
 */
class ChatInputFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ChatInputFrame(QWidget *parent = nullptr);

    // Builds the bar once.
    virtual void setup();
    virtual void reset();
    // Before setup(): false builds only the editor.
    virtual void setShowButtons(bool show) { m_showButtons = show; }

    // Null before setup().
    MyChatEdit *getChatEditor() const { return m_chatEditor; }
    // The own user was muted (true) or unmuted: a non-teacher loses the
    // snapshot and picture buttons meanwhile.
    void setButtonEnable(bool mute);
    void updateForbiddenButton(bool allMuted);
    bool isAllMuted() const { return m_allMuted; }

    // The snapshot delay of a small class (200 ms).
    void setSnapshotDelayMs(int ms) { m_snapshotDelayMs = ms; }

public Q_SLOTS:
    void slotUnspeakOpResult(QString targetid, QString unspeak, int result);
    void slotUnspeakList(QString unspeaklist);
    void contentHeighChange(int detHeight);
    virtual int getDefaultHeight() const;
    void slot_onclickSnapshot();
    void slot_forbidden();
    void slot_loadImageClicked();
    void slot_delayTakeSnapshow();

private:
    void buildEditor();
    QBoxLayout *buildToolRow(bool offered);
    QPushButton *createSnapshotButton(bool oneToOne);
    QPushButton *createLoadImageButton();
    QPushButton *createForbiddenButton();
    QPushButton *createSendButton();

    MyChatEdit *m_chatEditor = nullptr;
    bool m_showButtons = true;
    QPushButton *m_forbiddenButton = nullptr;
    bool m_allMuted = false;
    int m_snapshotDelayMs = 200;
};
