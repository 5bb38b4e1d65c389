#pragma once

#include "view/common/framebase.h"

#include <QPointer>

/*
 * The floating chat pop-up of a screen-sharing teacher: it takes the side
 * panel's chat area while the share lasts and gives it back after. GUI
 * thread.
 */
class ChatView : public FrameBase
{
    Q_OBJECT

public:
    explicit ChatView(QWidget *parent = nullptr);

    // The area becomes the pop-up's content; its old owner lays it out no more.
    void attachImFrame(QFrame *imArea);
    // Lets go of the area; the caller lays it out again. Null when none.
    QFrame *detachImFrame();
    QFrame *imFrame() const { return m_imArea; }

private:
    QPointer<QFrame> m_imArea;
};
