#pragma once

#include "view/exercises/exercisesview.h"
#include "view/exercises/photouploadwidagt.h"

#include <memory>

/*
 * The student's exercise window: no minimise, the photo answer opened over
 * the page on the page's request (or at once when the student chose it in
 * the small view) and its picture uploaded for the page, and a confirmation
 * before it closes while the answer countdown runs. While the photo answer
 * is open the title bar shows go-back and the window can be neither dragged
 * nor resized. GUI thread.
 */
class ExercisesStudentView : public ExercisesView
{
    Q_OBJECT

public:
    explicit ExercisesStudentView(QWidget *parent);
    ~ExercisesStudentView() override;

    void showView(QWidget *parent, const QString &url) override;
    void refreshshowView(const QString &url) override;
    // Null while no photo answer is open.
    photoUploadWidagt *photoAnswer() const { return photoWidget.get(); }

public Q_SLOTS:
    void slot_photoUpload();
    void slot_makephotoUploadEnd();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool doConfirm() override;
    void doGoBack() override;
    void doRefreshClicked() override;
    void doApplicationStateChanged(Qt::ApplicationState state) override;

private:
    void initView();
    void endMakephotoUpload();
    // Keeps the photo answer exactly over the page.
    void coverPage();

    // A window of its own (no parent), this view's alone.
    std::unique_ptr<photoUploadWidagt> photoWidget;
};
