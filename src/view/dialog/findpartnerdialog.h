#pragma once

#include "confirmdialog.h"

class QFrame;
class QLabel;
class QTimer;
class QToolButton;

/*
 * The short sequence a large-group student sees when the class has not put
 * it in a group yet: "looking for a partner" with a picture, two seconds
 * later the group it joined, two seconds after that the dialog closes itself
 * as its OK button would. The close button ends it at once. It asks nothing.
 *
 * The caller hides the OK button, calls createFindDialog() and runs exec().
 * The group name comes from the application context's group name, which the
 * main window stores just before. GUI thread only.
 */
class FINDPARTNERDIALOG : public ConfirmDialog
{
    Q_OBJECT

public:
    FINDPARTNERDIALOG(QWidget *parent,
                      E_ConfirmDlgType type,
                      bool modal,
                      const QStringList &buttonTexts,
                      const QStringList &hintTexts);

    // Builds the content and starts the sequence.
    void createFindDialog();

    // Test seam: the time each step of later dialogs stays (2000 ms).
    static void setStepIntervalMs(int ms) { s_stepIntervalMs = ms; }

signals:
    void sendGroupName(QString groupNameText);

public slots:
    // Shows the name in the descendant label named "text", when there is one.
    void ReceivedGroupName(QString groupNameText);
    void showJoinText();
    void hideDialog();

private:
    QLabel *addTextLabel(const QString &text);

    QFrame *m_contentFrame = nullptr;
    QToolButton *m_closeButton = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QLabel *m_searchTextLabel = nullptr;
    QLabel *m_joinTextLabel = nullptr;
    // One timer for both steps, so that closing stops whichever is pending.
    QTimer *m_stepTimer = nullptr;
    static inline int s_stepIntervalMs = 2000;
};
