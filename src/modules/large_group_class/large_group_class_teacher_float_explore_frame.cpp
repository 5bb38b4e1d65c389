#include "modules/large_group_class/large_group_class_teacher_float_explore_frame.h"

#include "clientcontext.h"
#include "controller/contextcontrollers.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "modules/large_group_class/large_group_class_pages.h"
#include "profile.h"

#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLargeGroupTeacherBar, "classdesk.largegroup.teacherbar")

QFrame *LargeGroupClassTeacherFloatExploreFrame::setupControlBar()
{
    qCInfo(lcLargeGroupTeacherBar) << "setupControlBar";
    QFrame *bar = createControlBarFrame();
    const QStringList listed
            = Profile::instance()->getStringArray(QStringLiteral("ui.controlBar.buttons"));
    TeacherClassController *controller = appcontext::teacherController();
    if (!controller)
        return bar;
    QLayout *layout = bar->layout();
    const auto add = [layout](QToolButton *button) {
        return addToColumn(layout, button);
    };

    if (listed.contains(QLatin1String("muteAllAudio"))) {
        const QString tip = controller->isAllAudioMuted() ? QStringLiteral("unmuteAllAudio")
                                                          : QStringLiteral("muteAllAudio");
        QToolButton *button = add(createControlButton(QStringLiteral("muteAllAudioButton"),
                                                      QStringLiteral("icon_lu_all_audio_unmuted"),
                                                      tip,
                                                      false));
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::toggleMuteAllAudio);
    }
    if (listed.contains(QLatin1String("rewardAll"))) {
        QToolButton *button = add(createControlButton(QStringLiteral("rewardAllButton"),
                                                      QStringLiteral("icon_reward_all"),
                                                      QStringLiteral("rewardAll"),
                                                      false));
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::toggleAwardPartialUser);
        button->hide();
    }
    if (listed.contains(QLatin1String("cloudbox"))) {
        QToolButton *button = add(createControlButton(QStringLiteral("cloudboxButton"),
                                                      QStringLiteral("icon_lu_cloudbox"),
                                                      QStringLiteral("openPPT"),
                                                      true));
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::toggleCloudbox);
    }
    if (listed.contains(QLatin1String("saveblackboard"))) {
        QToolButton *button = add(createControlButton(QStringLiteral("saveblackboard"),
                                                      QStringLiteral("save_blackboard"),
                                                      QStringLiteral("saveBlackBoardTip"),
                                                      false));
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::slot_saveSingleBlackBoard);
    }
    QToolButton *signIn = add(createControlButton(QStringLiteral("groupSignInButton"),
                                                  QStringLiteral("icon_lu_student_signIn"),
                                                  QStringLiteral("largeClassSignIn"),
                                                  true));
    connect(signIn, &QToolButton::clicked, this, &FloatExploreFrame::onSignIn);
    if (listed.contains(QLatin1String("shareScreen"))) {
        QToolButton *button = add(createControlButton(QStringLiteral("shareScreenButton"),
                                                      QStringLiteral("share_screen_ico"),
                                                      QStringLiteral("shareScreen"),
                                                      false));
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::onShareScreen);
    }
    if (listed.contains(QLatin1String("message")))
        add(createMessageButton());
    QToolButton *toolCase = add(createControlButton(QStringLiteral("toolcase"),
                                                    QStringLiteral("toolsetsubbtn/toolset_btn"),
                                                    QStringLiteral("toolcase"),
                                                    true));
    connect(toolCase, &QToolButton::clicked, this, &FloatExploreFrame::slot_onClickToolCaseBtn);
    toolCase->hide();
    toolCase->setChecked(false);
    QToolButton *groups = add(createControlButton(QStringLiteral("groupManagerButton"),
                                                  QStringLiteral("group_manage_ico"),
                                                  QStringLiteral("group_manage"),
                                                  false));
    connect(groups,
            &QToolButton::clicked,
            this,
            &LargeGroupClassTeacherFloatExploreFrame::onGroupManager);

    if (layout->count() == 0)
        bar->hide();
    return bar;
}

FloatExploreFrame::MuteAllIcons LargeGroupClassTeacherFloatExploreFrame::muteAllIcons() const
{
    return {QStringLiteral("icon_lu_all_audio_muted"), QStringLiteral("icon_lu_all_audio_unmuted")};
}

void LargeGroupClassTeacherFloatExploreFrame::classStatusUpdated(const ClassEntry *entry)
{
    if (!entry)
        return;
    const int status = entry->status;
    for (const char *name :
         {"rewardAllButton", "groupManagerButton", "handsUpManagerButton", "groupSignInButton"})
        setButtonVisible(QLatin1String(name), status == 2);
    setButtonVisible(QStringLiteral("messageButton"), status != 3 && status != 4);
    FloatExploreFrame::classStatusUpdated(entry);
}

void LargeGroupClassTeacherFloatExploreFrame::classEnd(const ClassEntry *entry)
{
    FloatExploreFrame::classEnd(entry);
}

void LargeGroupClassTeacherFloatExploreFrame::onGroupManager()
{
    qCInfo(lcLargeGroupTeacherBar) << "onGroupManager";
    groupManagerDialog();
}

void LargeGroupClassTeacherFloatExploreFrame::onHandsUpManager()
{
    qCInfo(lcLargeGroupTeacherBar) << "onHandsUpManager";
    handsUpManagerDialog();
}

void LargeGroupClassTeacherFloatExploreFrame::groupManagerDialog()
{
    large_group_class::openPage(
            this,
            large_group_class::pageUrl(QString(),
                                       QStringLiteral("embedded/group?lessonId="),
                                       large_group_class::PageToken::Included),
            QRect(777, 203, 600, 590),
            true);
}

void LargeGroupClassTeacherFloatExploreFrame::handsUpManagerDialog()
{
    large_group_class::openPage(
            this,
            large_group_class::pageUrl(QString(),
                                       QStringLiteral("embedded/handupArea?lessonId="),
                                       large_group_class::PageToken::None),
            QRect(956, 203, 420, 590),
            true);
}
