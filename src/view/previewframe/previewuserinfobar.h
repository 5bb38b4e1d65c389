#pragma once

#include "model/classtypes.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTextLayout>

class VideoHolder;
class UserState;

/*
 * A name label that keeps the whole name and shows as much of it as its width
 * allows, with an ellipsis at the right: widening the label shows more of the
 * same name. It lies over a seat's moving picture and is painted again with
 * each of its frames: its text is laid out once, not on every paint, and
 * drawn as a plain label draws it.
 */
class ActorNameLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ActorNameLabel(QWidget *parent = nullptr);

    void setEntirText(const QString &text) { m_entireText = text; }
    QString entireText() const { return m_entireText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool showsOnePlainLine() const;
    void layOutText();

    QString m_entireText;
    QTextLayout m_laidOut;
};

/*
 * The name bar along the bottom of a seat: the user's name on the left and,
 * for a student, the number of rewards received in this class on the right
 * (999+ above 999). It follows the seat's holder: the name comes when the
 * holder renders, goes when it resets and while the user's camera is closed
 * (the seat's overlay then shows the name large). Every bar hears every
 * reward update of the business server and of the in-class session and acts
 * for its own student only. GUI thread only.
 */
class PreviewUserInfoBar : public QFrame
{
    Q_OBJECT

public:
    explicit PreviewUserInfoBar(QWidget *parent = nullptr);

    // Builds the name label and the reward marks.
    void setup();
    // Follows that holder's render, reset and device status from now on.
    void updatePreviewHolder(VideoHolder *holder);
    // The name as the holder's user and camera allow.
    void updateActorName();
    // Count below 1 hides the reward marks; above 999 reads "999+".
    void updateRewardedView(int count);
    // The type sizes of a small class's layout mode (0 the smaller ones);
    // other classes keep theirs.
    void updateDisplay(int mode);
    // The bar shows no mark of a user's state.
    void updateUserState(const UserState *state) { Q_UNUSED(state) }

    ActorNameLabel *nameLabel() const { return m_nameLabel; }
    QLabel *rewardIcon() const { return m_rewardIcon; }
    QLabel *rewardCount() const { return m_rewardCount; }

public Q_SLOTS:
    void previewReseted();
    void previewRendered();
    void streamDeviceStatusUpdated(StreamType type, StreamDeviceStatus status);
    // all_cnt is the class's count, user_cnt the user's own.
    void onRewardedChanged(const QString &userid, int all_cnt, int user_cnt);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void connectHolder(bool connectIt);

    QPointer<VideoHolder> m_holder;
    ActorNameLabel *m_nameLabel = nullptr;
    QLabel *m_rewardIcon = nullptr;
    QLabel *m_rewardCount = nullptr;
};
