#pragma once

#include <QObject>

// The rewards of the current class, made with its app mode.
class ClassReward : public QObject
{
public:
    explicit ClassReward(int /*appMode*/) {}

    // Fetches the class's rewards again; nothing yet: the rewards come with
    // the reward players.
    void getRewardFromServer() {}
};
