#pragma once

class DefaultOnlineDocSession
{
public:
    static void initialize() {}
};
