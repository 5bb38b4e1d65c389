#pragma once

class DefaultResponderSession
{
public:
    static void initialize() {}
};
