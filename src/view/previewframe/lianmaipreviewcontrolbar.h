#pragma once

#include "view/previewframe/floatpreviewcontrolbar.h"

class QLabel;

/*
 * The bar of a co-host seat: one red strip with a stop icon and "end"; a
 * left-button release anywhere on it ends that participant's co-host talk.
 * It has none of the seat control bar's buttons and shows for every role
 * once the holder has rendered. The co-host seat makes it once, for its
 * first holder, and keeps it for its life.
 */
class LianMaiPreviewControlBar : public FloatPreviewControlBar
{
    Q_OBJECT

public:
    explicit LianMaiPreviewControlBar(QWidget *parent, PreviewVideoHolder *holder = nullptr);

    void setup() override;
    // As the seat control bar's attach, for every role.
    void attach(PreviewVideoHolder *holder) override;

public Q_SLOTS:
    void previewRendered() override;
    // Reports the talk's end and asks the board to leave the user without
    // a stream.
    void onStopStreamTalk();

Q_SIGNALS:
    void pressed();
    void released();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
};
