#pragma once

class DefaultTimerSession
{
public:
    static void initialize() {}
};
