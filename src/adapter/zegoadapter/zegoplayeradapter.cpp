#include "zegoplayeradapter.h"

ZegoPlayerAdapterInner::ZegoPlayerAdapterInner(ZegoStreamContext *, int index)
    : m_index(index)
{}

void ZegoPlayerAdapterInner::setStream(const QString &streamId, StreamType type)
{
    m_streamId = streamId;
    m_streamType = type;
}
