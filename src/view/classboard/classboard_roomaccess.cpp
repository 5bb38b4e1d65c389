// The board's part of the room's narrow face (view/common/roomaccess.h): the
// board on show, as the views centre holds it.

#include "view/common/roomaccess.h"

#include "view/classboard/classboard.h"
#include "view/classboard/studentclassboard.h"
#include "view/classboard/teacherclassboard.h"
#include "view/exercises/exercisesimsession.h"
#include "view/mainviewscenter.h"
#include "view/previewframe/previewframe.h"

namespace roomaccess {

namespace {

ClassBoard *classBoard()
{
    return MainViewsCenter::boardOnShow();
}

TeacherClassBoard *teacherBoard()
{
    return qobject_cast<TeacherClassBoard *>(classBoard());
}

} // namespace

QWidget *board()
{
    return classBoard();
}

QMetaObject::Connection
onSizeChanged(QObject *context, std::function<void()> handler, Qt::ConnectionType type)
{
    ClassBoard *current = classBoard();
    if (!current)
        return {};
    return QObject::connect(
            current, &ClassBoard::signal_sizeChanged, context, std::move(handler), type);
}

QWidget *contentFrame()
{
    const ClassBoard *current = classBoard();
    return current ? current->getContentFrame() : nullptr;
}

QWidget *slideFrame()
{
    const ClassBoard *current = classBoard();
    return current ? current->getSlideFrame() : nullptr;
}

QWidget *toolParentWidget()
{
    const ClassBoard *current = classBoard();
    return current ? current->getToolParentWidget() : nullptr;
}

ActorsPreviewFrame *seatContainer()
{
    const ClassBoard *current = classBoard();
    return current ? current->getActorsPreviewFrame() : nullptr;
}

FloatExploreFrame *floatExploreFrame()
{
    const ClassBoard *current = classBoard();
    return current ? current->getFloatExploreFrame() : nullptr;
}

ScribbleFrame *scribbleFrame()
{
    const ClassBoard *current = classBoard();
    return current ? current->getScribbleFrame() : nullptr;
}

ScribbleRoom *scribbleRoom()
{
    const ClassBoard *current = classBoard();
    return current ? current->getScribbleRoom() : nullptr;
}

WhiteBoardPanel *whiteBoardPanel()
{
    const ClassBoard *current = classBoard();
    return current ? current->getWhiteBoardPanel() : nullptr;
}

CoreVideoFrame *coreVideoFrame(const QString &userId)
{
    const ClassBoard *current = classBoard();
    return current ? current->getCoreVideoFrameByID(userId) : nullptr;
}

void toastTip(const QString &key, int ms)
{
    if (ClassBoard *current = classBoard())
        current->toastTip(key, ms);
}

void lendScribbleRoom(ScribbleFrame *frame)
{
    if (ClassBoard *current = classBoard())
        current->lendScribbleRoom(frame);
}

bool isCoreVideoRunning()
{
    const ClassBoard *current = classBoard();
    return current && current->isCorevideoRuning();
}

bool isActorCoreVideoRunning(const QString &userId)
{
    const ClassBoard *current = classBoard();
    return current && current->isActorCorevideoRuning(userId);
}

void adjustContentSizeAndPos()
{
    if (ClassBoard *current = classBoard())
        current->ajustClassBoradContentSizeAndPos();
}

void seatUpStatusChanged()
{
    if (ClassBoard *current = classBoard())
        current->slot_seatupStatusChanged();
}

void tempHideContentOnGatherOpen()
{
    if (ClassBoard *current = classBoard())
        current->tempHideContentOnGatherOpen();
}

void recoverDisplayContentOnGatherStop()
{
    if (ClassBoard *current = classBoard())
        current->recoverDisplayContentOnGatherStop();
}

bool hasTeacherBoard()
{
    return teacherBoard();
}

QMetaObject::Connection onRecordTypeChange(QObject *context, std::function<void(int)> handler)
{
    TeacherClassBoard *teacher = teacherBoard();
    if (!teacher)
        return {};
    return QObject::connect(
            teacher, &TeacherClassBoard::signal_updateRecordType, context, std::move(handler));
}

bool isSeatUp(const QString &userId)
{
    TeacherClassBoard *teacher = teacherBoard();
    return teacher && teacher->isSeatUp(userId);
}

void seatUp(const QString &userId, bool up)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        teacher->seatUp(userId, up);
}

void groupSeatUp(const QList<QString> &userIds, bool up)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        teacher->groupSeatUp(userIds, up);
}

void setAuthorizeCourseware(const QString &targetId, bool flag)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        teacher->setAuthorizeCoursware(targetId, flag);
}

bool cleanAuthorizeCoursewareState()
{
    TeacherClassBoard *teacher = teacherBoard();
    return teacher && teacher->CleanAuthorizeCourswareState();
}

void popOutOfMaxAuthorizeStreamNumHint(int num)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        teacher->popOutofMaxAuthorizeStreamNumHint(num);
}

void saveBlackBoardForExercises(const QString &path)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        teacher->saveBlackBoardForExercises(path);
}

FrameBase *refreshFrame()
{
    const TeacherClassBoard *teacher = teacherBoard();
    return teacher ? teacher->getRefreshFrame() : nullptr;
}

void playClassRewardList(const QList<QString> &userIds, int count)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        teacher->playClassRewardList(userIds, count);
}

void relayHandUpClicks(PreviewFrame *seat)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        QObject::connect(seat,
                         &PreviewFrame::signal_handUpClicked,
                         teacher,
                         &TeacherClassBoard::slot_handUpClicked);
}

void relayFloatHandUpClicks(PreviewFrame *seat)
{
    if (TeacherClassBoard *teacher = teacherBoard())
        QObject::connect(seat,
                         &PreviewFrame::signal_handUpClicked,
                         teacher,
                         &TeacherClassBoard::slot_floathandUpClicked);
}

void showShadowMaskOfBoardHolding(const QObject *widget, bool show)
{
    for (QObject *ancestor = widget->parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto *teacher = qobject_cast<TeacherClassBoard *>(ancestor)) {
            teacher->showShadowMask(show);
            return;
        }
    }
}

void followExercises(QWidget *board, ExercisesImSession *session)
{
    auto *student = qobject_cast<StudentClassBoard *>(board);
    if (!student)
        return;
    const auto unique = Qt::UniqueConnection;
    QObject::connect(session,
                     &ExercisesImSession::signal_exercisesStart,
                     student,
                     &StudentClassBoard::slot_exercisesStart,
                     unique);
    QObject::connect(session,
                     &ExercisesImSession::signal_exercisesTeaching,
                     student,
                     &StudentClassBoard::slot_exercisesTeaching,
                     unique);
    QObject::connect(session,
                     &ExercisesImSession::signal_exercisesAnswerEnd,
                     student,
                     &StudentClassBoard::slot_exercisesAnswerEnd,
                     unique);
    QObject::connect(session,
                     &ExercisesImSession::signal_exerciseCorrectAnswer,
                     student,
                     &StudentClassBoard::slot_exerciseCorrectAnswer,
                     unique);
    QObject::connect(session,
                     &ExercisesImSession::signal_exercisesClose,
                     student,
                     &StudentClassBoard::slot_exercisesClose,
                     unique);
}

} // namespace roomaccess
