#pragma once

#include <QPointer>
#include <QTextEdit>

class CommonHintBar;
class QTimer;

/*
 * The native text box under the chat page. It follows the chat's state: it
 * waits (disabled) until the chat page has logged in, is ready while logged
 * in, and is disabled while the own user is muted, each with its hint.
 *
 * Return sends: every run of text and every line leaves as its own
 * confirmSend, every picture through the chat's picture upload, in document
 * order. A message holds at most 500 characters and 5 pictures of at most
 * 4 MiB each; pictures come pasted (image data or local .jpg/.png files) or
 * from a snapshot. An editor built in a large class allows three messages in
 * the 5 s after the first one of a window. Short tips show above the box.
 * Texts leave as typed: the page bridge escapes them for its scripts. GUI
 * thread.
 */
class MyChatEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit MyChatEdit(QWidget *parent = nullptr);

    void setFixedParas();
    // Back to waiting for the chat: empty, disabled, the rate window cleared.
    void reset();
    void onChatLogInSuccess();
    void onChatDisconnect();
    // Muted: disabled until unmuted; the login is kept.
    void onChatMuted(bool muted);
    void changeHintText(const QString &hint);
    // Shows text in the tip bar above the box for a moment.
    void showTipBar(const QString &text);

    // The length of a rate window (5000 ms).
    void setRateWindowMs(int ms) { m_rateWindowMs = ms; }

    // Pictures are identified in the document by these properties of their
    // image format, beside its name and display size.
    enum PictureProperty {
        NaturalWidth = QTextFormat::UserProperty + 1,
        NaturalHeight = QTextFormat::UserProperty + 2,
        LocalPath = QTextFormat::UserProperty + 3,
    };

    static constexpr int maxPictures = 5;
    static constexpr qint64 maxPictureBytes = 4 * 1024 * 1024;

Q_SIGNALS:
    // A message to send; valid is false while the chat is not logged in.
    void confirmSend(const QString &message, bool valid);
    // Experience lessons: the message is only echoed in the page.
    void confirmSendInExperienceLesson(const QString &message);
    // The box grew (positive) or shrank by that many pixels.
    void areaheighChanged(int difference);

public Q_SLOTS:
    void slot_sendChatMsg();
    void slotTextChanged();
    void textAreaChanged();
    void resetTimer();
    void slot_insertImage(const QString &filename, int width, int height, const QString &localpath);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void sendChatMsg();
    void sendMsgOneByOne();
    void sendText(const QString &text);
    void stepCursorBack();
    void setState(bool enabled, const char *hintKey);
    void insertPictureFiles(const QList<QUrl> &urls);
    void insertPictureData(const QImage &image);
    QSize displaySize(int width, int height) const;

    int m_extraHeight = 0;
    int m_baseHeight = 0;
    int m_maxLength = 0;
    bool m_loggedIn = false;
    bool m_tooFast = false;
    int m_sendCount = 0;
    QTimer *m_windowTimer = nullptr;
    QString m_hintText;
    QPointer<CommonHintBar> m_tipBar;
    int m_rateWindowMs = 5000;
};
