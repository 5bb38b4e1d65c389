#pragma once

#include "view/exercises/exercisesview.h"

#include <QMap>

/*
 * The teacher's exercise window: it can be minimised into the countdown
 * strip, relays the page's request to correct one student's answer to the
 * exercises manager, and keeps in the class state whether the teacher is on
 * the page that creates an exercise. GUI thread.
 */
class ExercisesTeacherView : public ExercisesView
{
    Q_OBJECT

public:
    explicit ExercisesTeacherView(QWidget *parent);

    // The analytics "pagetype" of a page address: create 2, list 1,
    // detail 3, none for another page.
    static QMap<QString, QString> pageTypeProperties(const QString &address);

public Q_SLOTS:
    void slot_minClicked();
    void slot_exerciseCorrectAnswer(QString strcmd);

protected:
    bool doConfirm() override;
    void afterUrlChanged() override;
    QString AddAfterUrl() override;

private:
    void initView();
};
