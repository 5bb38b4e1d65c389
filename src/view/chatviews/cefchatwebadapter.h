#pragma once

#include "model/classtypes.h"
#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class OnlineListCommunicator;

/*
 * The chat page's bridge, bound to the chat view under the page object
 * "chatobj" (and "onlinemeber" for the online member list's handlers). It
 * logs the page in to the chat (the page's configuration and room, one
 * retry on the https chat server), keeps the log-in state, counts unread
 * messages for the side panels, relays notices, picture uploads and clicks,
 * holds class-operation hints until the page is alive and, on a teacher's
 * client, tells the chat who was given the microphone.
 *
 * Every text placed in a page script is written as a script string literal
 * (jsStringContent): names, ids and messages from other members cannot
 * change the script. Most page calls are handled on a later turn, after the
 * page's call returned. Owned by its view. GUI thread.
 */
class CefChatWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    CefChatWebAdapter(CefWebView *view, const QString &name);

    // Hands the page its configuration and room; nothing while logged in.
    void StartLogIn(const QString &pageUrl);
    void logOut();
    int getUnreadMsgNum() const;
    void resetUnreadMsgNum() { m_unreadMsgNum = 0; }
    void sendNoticeMsg(const QString &notice);
    // Asks the chat page to mute or unmute targetid in chat.
    void unspeakOperate(const QString &targetid, const QString &unspeak);
    void requestUnspeakList();
    bool isLogIn() const { return m_logIn; }
    void setLogIn(bool logIn) { m_logIn = logIn; }
    // Forgets the log-in, the held hints and the microphone holders.
    void reset();
    bool isStudentIsSpeak(const QString &userId) const;
    void setStudentSpeak(const QString &userId, bool speak);
    void displayDisconnectHint();
    // Binds the online member list's handlers ("onlinemeber") to the
    // channel's member list, once per member list.
    void registerOnlineListCommunicatorJsApi();

public Q_SLOTS:
    JS_API void onStartConnect();
    JS_API void chatloginResponse(int connect);
    JS_API void loginFailed();
    JS_API void onRecvUnreadMsg(int num);
    JS_API void onReciveNotice(QString message);
    JS_API void onPublishNoticeResult(QString msg, QString ok);
    // A message of the chat editor; stateok false while the chat is offline.
    JS_API void onSendMessage(const QString &message, bool stateok);
    JS_API void onSendUnreadMessage(int number, bool bVisible);
    JS_API void onDoubleClickPic(QString url, QString filename, int width, int heigh);
    JS_API void onReSendPic(QString filename, int width, int heigh);
    JS_API void slot_insertImageToWhiteBoard(QString url);
    // A picture sent into the chat began, went on or ended its upload.
    JS_API void uploadpicStart(const QString &sendertag,
                               const QString &filename,
                               int width,
                               int height,
                               const QByteArray &picture);
    JS_API void uploadpicProcess(QString sendertag, QString filename, int percent);
    JS_API void uploadpicFinished(const QString &sendertag,
                                  const QString &filename,
                                  const QString &url,
                                  int width,
                                  int height);
    JS_API void onRecordJsLog(QString level, QString msg);
    JS_API void displayClassOperate(QString type, QString unixtime);
    JS_API void onScanQRCodeUpload(QString json);

    // The teacher authorised (or withdrew) a student's streams. Not the
    // page's to call.
    void onAuthorizeAudioNotify(QString userId, StreamType streamType);

Q_SIGNALS:
    // The chat page logged in to the chat server, or lost it.
    void chatLogInSuccess();
    void chatDisconnect();
    void recivedNotice(QString message);
    void sigImUnreadMsgNumChanged(int totalNum);
    void signal_PublishNoticeResult(QString msg, bool result);

private:
    void startlogInInner(bool useHttps);
    // Runs work on a later turn, dropped when the bridge goes first.
    void later(std::function<void()> work, int delayMs = 1);
    bool viewAlive(const char *operation) const;
    void broadcastMicrophone(const QString &userId, StreamType streamType);
    void registerMemberHandler(const char *name,
                               int argumentCount,
                               std::function<void(const QList<QVariant> &)> forward);

    int m_unreadMsgNum = 0;
    QString m_loginUrl;
    int m_httpsLoginAttempts = 0;
    QStringList m_pendingClassOperations;
    QMap<QString, bool> m_speakingStudents;
    bool m_logIn = false;
    QPointer<OnlineListCommunicator> m_onlineListCommunicator;
};
