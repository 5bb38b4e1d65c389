#pragma once

#include <QFrame>

/*
 * The reward-all pop-up beside a teacher's reward-all button. Its content
 * (the tip and the button that rewards the class) comes with the side
 * panels; until then it is an empty frame.
 */
class RewardPopViewRight : public QFrame
{
    Q_OBJECT

public:
    explicit RewardPopViewRight(QWidget *parent)
        : QFrame(parent)
    {}

    // Builds the content. Not built yet: adds nothing.
    void setupView() {}
};
