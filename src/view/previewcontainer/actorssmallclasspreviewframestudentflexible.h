#pragma once

#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewcontainer/studentframe.h"

#include <QList>
#include <QStringList>

class PreviewPageFrame;
class QFrame;
class QHBoxLayout;

/*
 * The seat row a student sees in a small class: the teacher's seat, the
 * student's own seat and a page of at most five classmates, with page
 * arrows when more classmates have video than fit. Classmates on stage
 * (floating over the board or in the core video) come first, classmates
 * whose video is in the row follow, paged; classmates without video are not
 * shown, and one off the page is heard but not watched. There is only this
 * one layout.
 *
 * GUI thread only.
 */
class ActorsSmallClassPreviewFrameStudentFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT

public:
    explicit ActorsSmallClassPreviewFrameStudentFlexible(QWidget *parent = nullptr);
    ~ActorsSmallClassPreviewFrameStudentFlexible() override;

    // Builds the seats once until reset.
    void setup() override;
    // The roster: a seat and a holder per student; a second roster starts over.
    void setStudents(const QList<User *> &students) override;
    PreviewVideoHolder *addActorPreview(const User *user,
                                        QObject *stream,
                                        VideoSourceType source,
                                        StreamType type) override;
    void removeActorPreview(const QString &userId, StreamType type) override;
    void changeToCoreVideoRemoveActorPreview(const PreviewVideoHolder *holder) override;
    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override;
    void changeFloatToPreview(const QString &userId, StreamType type) override;
    void changePreviewToCoreVideo(const PreviewVideoHolder *holder) override;
    void changeCoreVideoToPreview(PreviewVideoHolder *holder) override;
    void changePreviewToGaherBegin() override {}
    FloatPreviewFrame *changePreviewToGather(const QString &userId, StreamType type) override;
    void changeGatherToPreview(FloatPreviewFrame *frame) override;
    void changeGaherToPreviewEnd() override;
    void hideAllSeatFrames() override;
    void recoverAllSeatFrames() override;
    void reset() override;
    void teahcerSeatShowImage(const QString &path) override;
    void recoverTeacherSeatShowDefaultImage() override;

    int getSpacing() const override;
    void setFrameSize(int seatHeight) override;
    bool is5SeatsLayout() const override { return true; }
    void adjustPreviewFrameSize() override {}

    const QList<StudentFrame *> &studentSeats() const { return m_listStudentFrames; }
    const QList<StudentFrame *> &fillerSeats() const { return m_listFillerFrames; }
    PreviewFrame *teacherSeat() const { return m_pTeacherFrame; }
    PreviewFrame *ownSeat() const { return m_pSelfFrame; }
    int pageStart() const { return m_nDownStudentShowStartIndex; }
    PreviewPageFrame *pageFrame() const { return m_pPageFrame; }
    // Which classmates are on screen after a page turn in direction (-1, 1,
    // or 0 to stay); a floating seat refreshes them with 0 after it brought
    // the minimised main window back.
    void updateStudentSeatsShow5(int direction);

public Q_SLOTS:
    // The roll call's pick gets its border and its page on screen.
    void slot_showRandomRollCallStudent(QString userId, bool show) override;

protected Q_SLOTS:
    void onPrePreviewPageClick();
    void onNextPreviewPageClick();

protected:
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy) override;

private:
    PreviewFrame *createSeat();
    // The own seat stands in a row of its own.
    void takeAsOwnSeat(int index);
    void updatePageBtnPos();
    // Places for classmates beside the own seat, more while it is on stage.
    int pageCapacity() const;
    int downStudentStartIndex(int first, int count, int direction) const;
    void setStudentState(const PreviewVideoHolder *holder, int state, bool visible);
    void setActorFrameVisible(StudentFrame *seat, bool show);
    void resortStudentList();
    void updateLayoutStudentFrame();
    // A student seated without a roster seat gives the seat back.
    void removeTempSeat(PreviewVideoHolder *holder);
    void takeOutOfRows(QWidget *seat);

    int m_nStudentNum = 0;
    QStringList m_listTempStudentIds;
    PreviewVideoHolder *m_pTeacherHolder = nullptr;
    PreviewFrame *m_pTeacherFrame = nullptr;
    QString m_strTeacherId;
    PreviewFrame *m_pSelfFrame = nullptr;
    int m_nSelfIndex = -1;
    QList<StudentFrame *> m_listStudentFrames;
    QList<StudentFrame *> m_listFillerFrames;
    QHBoxLayout *m_pMainRow = nullptr;
    QHBoxLayout *m_pTeacherRow = nullptr;
    QHBoxLayout *m_pSelfRow = nullptr;
    QHBoxLayout *m_pAwayRow = nullptr;
    QHBoxLayout *m_pSeatedRow = nullptr;
    QHBoxLayout *m_pAbsentRow = nullptr;
    QHBoxLayout *m_pFillerRow = nullptr;
    int m_nDownStudentShowStartIndex = 0;
    PreviewPageFrame *m_pPageFrame = nullptr;
    QFrame *m_pFrame5 = nullptr;
    bool m_bSetup = false;
    int m_nSeatWidth = 208;
    int m_nSeatHeight = 117;
    int m_nEasyLayoutStudentNum = 6;
};
