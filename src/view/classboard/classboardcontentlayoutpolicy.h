#pragma once

#include <QObject>
#include <QSize>

class ClassBoard;

/*
 * How a class board lays out its content area: the seat row above, then the
 * core slide frame and the core video frame, sized to the room that is left
 * at the slide's 4:3 aspect. The board picks a policy by class type.
 */
class ClassBoardContentLayoutPolicy : public QObject
{
    Q_OBJECT

public:
    explicit ClassBoardContentLayoutPolicy(ClassBoard *board);

    // fullScreen runs the full-screen layout, else the normal one.
    virtual void setup(bool fullScreen);

protected:
    virtual void setupFullScreenLayout();
    virtual void setupNormalLayout();

    // The room below the seat row.
    QSize contentAreaSize() const;
    // Gives both course frames size.
    void setCourseFrameSize(const QSize &size);
    // The largest 4:3 size inside area.
    static QSize fitSlideAspect(const QSize &area);

    ClassBoard *m_board;
};

/*
 * The small-class layout: in app mode 4 the seat row's height follows the
 * content area (the seats keep 16:9 and the row must fit the width), and a
 * student watching a shared screen gets the whole content frame for it.
 */
class FixedApsectSmallGroupClassBoardContentLayoutPolicy : public ClassBoardContentLayoutPolicy
{
    Q_OBJECT

public:
    using ClassBoardContentLayoutPolicy::ClassBoardContentLayoutPolicy;

    // The seat height for a content area: with five seats a row of n student
    // seats plus one, else a row of five; lowered when the row would be
    // wider than the content.
    static int seatHeight(const QSize &content,
                          int studentNum,
                          bool fiveSeatsLayout,
                          int spacing,
                          int extSpacing);

protected:
    void setupFullScreenLayout() override;
};
