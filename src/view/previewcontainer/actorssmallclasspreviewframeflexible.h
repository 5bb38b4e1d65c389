#pragma once

#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewcontainer/studentframe.h"

#include <QList>
#include <QSize>

class PreviewPageWidget;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;

/*
 * The teacher's seat strip of a small class that has no layout operations
 * of its own (the base of the large-group teacher's strip): the teacher's
 * seat and a seat for every possible student, in the five-seat row or the
 * sixteen-seat grid, which the teacher switches between with the floating
 * tool bar's layout button and the client remembers ("smallClassLayout").
 *
 * The five-seat row shows the students on stage (their seats stand as
 * placeholders) and a page of the students whose video plays, paged with
 * two arrow windows at the row's ends; students without video are not
 * shown. The grid shows every student, by user id, and has no pages. A
 * student's stream is bound to the student's seat when it comes; when it
 * goes the seat stays with the student's name. A seat off the page plays
 * only its audio.
 *
 * GUI thread only.
 */
class ActorsSmallClassPreviewFrameFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT

public:
    // At most this many students on stage.
    static constexpr int maxStudentsOnStage = 8;

    explicit ActorsSmallClassPreviewFrameFlexible(QWidget *parent = nullptr);
    ~ActorsSmallClassPreviewFrameFlexible() override;

    // Reads the remembered layout ("0" the grid, anything else the row) and
    // listens for the layout button. Once until reset.
    void setup() override;
    // The roster: a seat and a holder per student, absent until a stream
    // comes; a second roster starts over.
    void setStudents(const QList<User *> &students) override;
    PreviewVideoHolder *addActorPreview(const User *user,
                                        QObject *stream,
                                        VideoSourceType source,
                                        StreamType type) override;
    // The seat stays, with the student's name.
    void removeActorPreview(const QString &userId, StreamType type) override;
    void changeToCoreVideoRemoveActorPreview(const PreviewVideoHolder *holder) override;
    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override;
    void changeFloatToPreview(const QString &userId, StreamType type) override;
    void changePreviewToCoreVideo(const PreviewVideoHolder *holder) override;
    void changeCoreVideoToPreview(PreviewVideoHolder *holder) override;
    void reset() override;
    void teahcerSeatShowImage(const QString &teacherName) override;
    void recoverTeacherSeatShowDefaultImage() override;
    int getMaxiableFloatPreview() const override { return maxStudentsOnStage; }

    int getSpacing() const override { return is5SeatsLayout() ? 10 : 4; }
    void setFrameSize(int seatHeight) override;
    bool is5SeatsLayout() const override { return m_nLayoutType == 1; }
    void adjustPreviewFrameSize() override {}

    // Applies the current layout, first flipping it (and remembering the
    // new one) when toggle is true. Every application is reported.
    void changeSeatlayout(bool toggle);
    // Shows again the seats on screen (after the main window came back from
    // minimized).
    void updateStudentSeatsShow();

    int layoutType() const { return m_nLayoutType; }
    const QList<StudentFrame *> &studentSeats() const { return m_listStudentFrames; }
    const QList<StudentFrame *> &fillerSeats() const { return m_listFillerFrames; }
    PreviewFrame *teacherSeat() const { return m_pTeacherFrame; }
    int pageStart() const { return m_nStudentShowStartIndex; }
    PreviewPageWidget *previousPageButton() const { return m_pPrePageWidget; }
    PreviewPageWidget *nextPageButton() const { return m_pNextPageWidget; }

public Q_SLOTS:
    void onPrePreviewPageClick();
    void onNextPreviewPageClick();
    // The layout button: the row gives way to the grid after the user agreed;
    // the grid goes back to the row only while fewer than five students are
    // on stage.
    void onChangeLayoutClick();

protected:
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy) override;
    void floatPreviewNumChanged() override;

    // 1 the five-seat row, 0 the sixteen-seat grid.
    int m_nLayoutType = 0;
    bool m_bSetup = false;
    // The five-seat row's frame and its main row, where a derived strip may
    // add controls of its own.
    QFrame *m_pFrame5 = nullptr;
    QHBoxLayout *m_pMainRowLayout = nullptr;

private:
    // Builds the teacher's seat, the student seats and the fillers once.
    void setupSeats();
    PreviewFrame *createSeat(QSize size, QWidget *parent);
    void createStudentsFrame();
    void changeSeatlayoutTo5();
    void changeSeatlayoutTo16();
    void updateAllSeatsSize();
    // Which seats of the five-seat row are on screen after a page turn in
    // direction (-1, 1, or 0 to refresh).
    void updateStudentSeatsShow5(int direction);
    void updateStudentSeatsShow16();
    void onUpdatePreviewShow();
    void updatePageBtnPos();
    // The seat of holder takes state (StudentFrame::State).
    void setStudentState(const PreviewVideoHolder *holder, int state, bool show);
    // The seat is on the page or not; off the page its stream plays audio only.
    void setActorFrameVisible(StudentFrame *seat, bool show);
    void resortStudentList();
    // The five-seat row's boxes follow the seats' states.
    void updateLayoutStudentFrame();
    void placeInGrid(StudentFrame *seat, int index);
    void takeOutOfLayouts(QWidget *seat);
    // The floating tool bar's layout button, on a teacher's small-class
    // client only.
    void showLayoutButton(bool show);
    bool layoutButtonMayShow() const;

    int m_nStudentNum = 0;
    PreviewFrame *m_pTeacherFrame = nullptr;
    PreviewVideoHolder *m_pTeacherHolder = nullptr;
    QList<StudentFrame *> m_listStudentFrames;
    QList<StudentFrame *> m_listFillerFrames;
    // The sixteen-seat grid: rows 0 and 2 in the left column, 1 and 3 in the
    // right one, the teacher between them.
    QList<QHBoxLayout *> m_gridRows;
    QVBoxLayout *m_pLeftColumn = nullptr;
    QVBoxLayout *m_pRightColumn = nullptr;
    QVBoxLayout *m_pTeacherColumn = nullptr;
    // The five-seat row's boxes.
    QHBoxLayout *m_pTeacherBox = nullptr;
    QHBoxLayout *m_pAwayBox = nullptr;
    QHBoxLayout *m_pSeatedBox = nullptr;
    QHBoxLayout *m_pAbsentBox = nullptr;
    QHBoxLayout *m_pFillerBox = nullptr;
    int m_nStudentShowStartIndex = 0;
    PreviewPageWidget *m_pPrePageWidget = nullptr;
    PreviewPageWidget *m_pNextPageWidget = nullptr;
    QFrame *m_pFrame16 = nullptr;
    QSize m_teacherSeatSize16{288, 162};
    QSize m_studentSeatSize16{130, 79};
    QSize m_fiveSeatSize{208, 117};
    bool m_bFloatReturning = false;
    int m_nEasyLayoutStudentNum = 6;
    bool m_bTeacherInCoreVideo = false;
};
