#include "keyeventmsg.h"

#include "utils/utility.h"

namespace {

constexpr int kExtraMaxLength = 300;

} // namespace

QString KeyEventMsg::formatReqPara()
{
    QString query = ReportMsgBase::formatReqPara();
    addItem(query, "opt", m_operation);
    addItem(query, "extra", m_extra);
    addItem(query, "sdk_type", sdkType);
    if (!m_subOperation.isEmpty())
        addItem(query, "subopt", m_subOperation);
    return query;
}

void KeyEventMsg::setExtraMsg(const QString &extra)
{
    m_extra = encodeUrl(extra.left(kExtraMaxLength));
}

QString KeyEventRetMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "status", status);
    return query;
}

QString AVEventMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "code", code);
    return query;
}

QString AVEventRetMsg::formatReqPara()
{
    QString query = AVEventMsg::formatReqPara();
    addItem(query, "status", status);
    return query;
}

QString ChannelJoinMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "mode", m_mode);
    return query;
}

QString ChannelJoinRetMsg::formatReqPara()
{
    QString query = ChannelJoinMsg::formatReqPara();
    addItem(query, "status", m_status);
    addItem(query, "duration", duration);
    addItem(query, "connduration", connectionDuration);
    return query;
}

QString ChannelResendMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "count", m_count);
    addItem(query, "uccount", m_unconfirmedCount);
    addItem(query, "cachecount", m_serverCacheCount);
    return query;
}

QString ChannelRecvKeyMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "subopt", m_msgType);
    addItem(query, "data", m_msgData);
    return query;
}

QString ChannelKeyMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "subopt", m_msgType);
    addItem(query, "data", m_msgData);
    addItem(query, "strjson", m_msgJson);
    return query;
}

QString JoinclassroomMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "in_classroom", inClassroom);
    addItem(query, "matchtag", matchTag);
    return query;
}

QString LeaveclassroomMsg::formatReqPara()
{
    QString query = JoinclassroomMsg::formatReqPara();
    addItem(query, "matchtag", leaveMatchTag);
    return query;
}

QString JoinclassroomRetMsg::formatReqPara()
{
    QString query = JoinclassroomMsg::formatReqPara();
    addItem(query, "status", m_status);
    return query;
}

QString ClassOperateRetMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "status", m_status);
    return query;
}

QString keyTipmsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "app", app);
    addItem(query, "module", module);
    addItem(query, "code", code);
    addItem(query, "status", status);
    return query;
}

QString mediaTipmsg::formatReqPara()
{
    QString query = keyTipmsg::formatReqPara();
    addItem(query, "origcode", origCode);
    return query;
}

QString keyTipExtraParamMsg::formatReqPara()
{
    QString query = keyTipmsg::formatReqPara();
    for (auto param = m_params.cbegin(); param != m_params.cend(); ++param)
        addItem(query, param.key(), param.value());
    return query;
}

QString interactionKeymsg::formatReqPara()
{
    QString query = keyTipExtraParamMsg::formatReqPara();
    addItem(query, "opt_mode", m_mode);
    addItem(query, "subopt_id", m_interactionId);
    addItem(query, "subopt_data", m_data);
    addItem(query, "subopt_error", m_error);
    return query;
}

QString commonTipmsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "itype", m_type);
    return query;
}

QString OnlineDocMsg::formatReqPara()
{
    if (extraMsg().isEmpty())
        setExtraMsg(QStringLiteral("docid-%1,%2").arg(m_docId, QString::number(m_docType)));
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "docid", m_docId);
    addItem(query, "doctype", m_docType);
    addItem(query, "docurl", m_docUrl);
    return query;
}

QString OnlineDocOpenRetMsg::formatReqPara()
{
    QString query = OnlineDocMsg::formatReqPara();
    addItem(query, "duration", m_duration);
    addItem(query, "status", m_status);
    return query;
}

QString OnlineDocUploadRetMsg::formatReqPara()
{
    QString query = OnlineDocMsg::formatReqPara();
    addItem(query, "docname", docName);
    addItem(query, "status", status);
    return query;
}

QString ScribbleAuthMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "ownerid", m_ownerId);
    addItem(query, "guestid", m_guestId);
    return query;
}

QString ScribbleAuthRetMsg::formatReqPara()
{
    QString query = ScribbleAuthMsg::formatReqPara();
    addItem(query, "status", m_status);
    return query;
}

QString ScribbleEnterRoomRetMsg::formatReqPara()
{
    QString query = KeyEventMsg::formatReqPara();
    addItem(query, "status", m_status);
    return query;
}
