#pragma once

// What a peer's client version (an int the peer reports) supports.
namespace versionhelper {

inline bool isSupportRandomRollCall(int version)
{
    return version > 2;
}

inline bool isSupportAuthorizeCoursware(int version)
{
    return version > 3;
}

inline bool isSupportNewUserStateSyc(int version)
{
    return version > 4;
}

} // namespace versionhelper
