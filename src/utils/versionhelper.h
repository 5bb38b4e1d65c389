#pragma once

// What a peer's client version (the "version" of its join) supports.
namespace versionhelper {

// The whole user-state list in one message.
inline bool isSupportNewUserStateSyc(int version)
{
    return version > 4;
}

} // namespace versionhelper
