#pragma once

#include "report/reportmanager/reportmsgbase.h"

#include <QMap>
#include <QString>

// Status and mode numbers the key-event messages send in decimal.
enum REPORT_CHANNEL_MODE {
    REPORT_CHANNEL_MODE_FIRST_LOGIN = 1,
    REPORT_CHANNEL_MODE_RELOGIN = 2,
};
enum REPORT_JOINCHANNEL_STATUS {
    REPORT_JOINCHANNEL_SUCCESS = 0,
    REPORT_JOINCHANNEL_FAILED = 1,
};
enum REPORT_JOINROOM_STATUS {
    REPORT_JOINROOM_SUCCESS = 0,
    REPORT_JOINROOM_API_FAILED = 1,
    REPORT_JOINROOM_CLASS_EMPTY = 2,
    REPORT_JOINROOM_USER_EMPTY = 3,
    REPORT_JOINROOM_UNUSED = 4,
    REPORT_JOINROOM_ROOM_MISMATCH = 5,
};
enum REPORT_CLASSOP_STATUS {
    REPORT_CLASSOP_SUCCESS = 0,
    REPORT_CLASSOP_FAILED = 1,
};
enum REPORT_TUYA_AUTH_STATUS {
    REPORT_TUYA_AUTH_SUCCESS = 0,
};
enum REPORT_SCRRIBLEJOIN_STATUS {
    REPORT_SCRRIBLEJOIN_SUCCESS = 0,
    REPORT_SCRRIBLEJOIN_FAILED = 1,
};
enum REPORT_DOCOP_STATUS {
    REPORT_DOCOP_OPENED = 0,
    REPORT_DOCOP_FAILED = 1,
    REPORT_DOCOP_TIMEOUT = 2,
};

/*
 * The base of every key-event, class, channel, document, whiteboard and tip
 * report: operation, optional sub-operation, extra text and engine type.
 */
class KeyEventMsg : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    void setOperation(const QString &operation) { m_operation = operation; }
    void setSubOperation(const QString &subOperation) { m_subOperation = subOperation; }
    // Keeps the first 300 characters, percent-encoded as UTF-8.
    void setExtraMsg(const QString &extra);
    QString extraMsg() const { return m_extra; }

    QString sdkType;

private:
    QString m_operation;
    QString m_subOperation;
    QString m_extra;
};

class KeyEventRetMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    int status = 0;
};

class AVEventMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    QString code;
};

class AVEventRetMsg : public AVEventMsg
{
public:
    QString formatReqPara() override;

    int status = 0;
};

class ChannelJoinMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setMode(REPORT_CHANNEL_MODE mode) { m_mode = mode; }

private:
    int m_mode = REPORT_CHANNEL_MODE_FIRST_LOGIN;
};

class ChannelJoinRetMsg : public ChannelJoinMsg
{
public:
    QString formatReqPara() override;

    void setStatus(REPORT_JOINCHANNEL_STATUS status) { m_status = status; }

    int duration = 0;
    int connectionDuration = 0;

private:
    int m_status = 0;
};

class ChannelResendMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setCount(int count) { m_count = count; }
    void setUnconfirmCount(int count) { m_unconfirmedCount = count; }
    void setServerCacheCount(int count) { m_serverCacheCount = count; }

private:
    int m_count = 0;
    int m_unconfirmedCount = 0;
    int m_serverCacheCount = 0;
};

class ChannelRecvKeyMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setMsgType(const QString &type) { m_msgType = type; }
    void setMsgData(const QString &data) { m_msgData = data; }

private:
    QString m_msgType;
    QString m_msgData;
};

class ChannelKeyMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setMsgType(const QString &type) { m_msgType = type; }
    void setMsgData(const QString &data) { m_msgData = data; }
    void setMsgJson(const QString &json) { m_msgJson = json; }

private:
    QString m_msgType;
    QString m_msgData;
    QString m_msgJson;
};

class JoinclassroomMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    QString inClassroom;
    QString matchTag;
};

// Renders "matchtag" twice: the base's tag, then its own.
class LeaveclassroomMsg : public JoinclassroomMsg
{
public:
    QString formatReqPara() override;

    QString leaveMatchTag;
};

class JoinclassroomRetMsg : public JoinclassroomMsg
{
public:
    QString formatReqPara() override;

    void setStatus(REPORT_JOINROOM_STATUS status) { m_status = status; }

private:
    int m_status = 0;
};

class ClassOperateRetMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setStatus(REPORT_CLASSOP_STATUS status) { m_status = status; }

private:
    int m_status = 0;
};

class keyTipmsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    QString app = QStringLiteral("window_client");
    QString module;
    QString code;
    int status = 0;
};

class mediaTipmsg : public keyTipmsg
{
public:
    QString formatReqPara() override;

    // The engine's own error number.
    QString origCode;
};

// Sends its parameters in ascending key order.
class keyTipExtraParamMsg : public keyTipmsg
{
public:
    QString formatReqPara() override;

    void addParam(const QString &key, QString value) { m_params.insert(key, std::move(value)); }
    void setParamMap(const QMap<QString, QString> &params) { m_params = params; }

private:
    QMap<QString, QString> m_params;
};

class interactionKeymsg : public keyTipExtraParamMsg
{
public:
    QString formatReqPara() override;

    void setMode(int mode) { m_mode = QString::number(mode); }
    void setInteractionId(const QString &id) { m_interactionId = id; }
    void setData(const QString &data) { m_data = data; }
    void setError(const QString &error) { m_error = error; }

private:
    QString m_mode = QStringLiteral("0");
    QString m_interactionId;
    QString m_data;
    QString m_error;
};

class commonTipmsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setType(const QString &type) { m_type = type; }

private:
    QString m_type = QStringLiteral("info");
};

// Without an extra text of its own it sends "docid-<id>,<type>" as extra.
class OnlineDocMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setDocId(const QString &docId) { m_docId = docId; }
    void setDocUrl(const QString &docUrl) { m_docUrl = docUrl; }
    // The number of the document kind (DocType::Type).
    void setDocType(int docType) { m_docType = docType; }

private:
    QString m_docId;
    QString m_docUrl;
    int m_docType = 0;
};

class OnlineDocOpenRetMsg : public OnlineDocMsg
{
public:
    QString formatReqPara() override;

    void setDuration(int duration) { m_duration = duration; }
    void setStatus(REPORT_DOCOP_STATUS status) { m_status = status; }

private:
    int m_duration = 0;
    int m_status = 0;
};

class OnlineDocUploadRetMsg : public OnlineDocMsg
{
public:
    QString formatReqPara() override;

    QString docName;
    int status = 0;
};

class ScribbleAuthMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setOwnerId(const QString &ownerId) { m_ownerId = ownerId; }
    void setGuestId(const QString &guestId) { m_guestId = guestId; }

private:
    QString m_ownerId;
    QString m_guestId;
};

class ScribbleAuthRetMsg : public ScribbleAuthMsg
{
public:
    QString formatReqPara() override;

    void setStatus(REPORT_TUYA_AUTH_STATUS status) { m_status = status; }

private:
    int m_status = 0;
};

class ScribbleEnterRoomRetMsg : public KeyEventMsg
{
public:
    QString formatReqPara() override;

    void setStatus(REPORT_SCRRIBLEJOIN_STATUS status) { m_status = status; }

private:
    int m_status = 0;
};
