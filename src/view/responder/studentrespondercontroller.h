#pragma once

#include <QObject>
#include <QPointer>

class StudentResponderView;
class QWidget;

/*
 * The student's side of the quick-answer race: "start" shows the answer
 * button (unless the main window is minimised), a click answers the class's
 * teacher once, "result" tells who won by a toast when it is this race's and
 * closes the button, as "close" does. An assistant, or a client without a
 * user, takes no part. The board sets the parent and centre widgets before
 * each command. GUI thread.
 */
class StudentResponderController : public QObject
{
    Q_OBJECT

public:
    static constexpr int resultToastMs = 5000;

    explicit StudentResponderController(QObject *parent = nullptr);

    void setParentWidget(QWidget *widget) { m_parentWidget = widget; }
    void setCenterWidget(QWidget *widget) { m_centerWidget = widget; }
    // One race command object (JSON text) from the teacher.
    void processResponderCmd(const QString &command);
    // Closes the view and forgets the race.
    void reset();

    StudentResponderView *view() const;
    int currentResponderId() const { return m_currentResponderId; }
    // The countdown's second in ms; tests scale it.
    void setSecondMs(int ms) { m_secondMs = ms; }

private Q_SLOTS:
    void slot_onAnswer();

private:
    void closeView();
    void showResult(int id, const QString &winUserId, const QString &winUserName);

    QPointer<StudentResponderView> m_view;
    QWidget *m_parentWidget = nullptr;
    QWidget *m_centerWidget = nullptr;
    int m_currentResponderId = 0;
    int m_answerTimeOut = 0;
    int m_secondMs = 1000;
};
