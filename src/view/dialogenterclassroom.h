#pragma once

#include "view/dialog/dialogbase.h"

#include <QString>

#include <memory>

class Ui_DialogEnterClassRoom;

/*
 * The form for entering a class by hand when the program was started without
 * a complete user and class: class type, number and state, role, user name,
 * teacher and media engine. Confirming writes a user record and a class
 * record into the application context, as a launch URL would, and closes.
 *
 * The caller shows it with exec() and deletes it afterwards; the application
 * context must exist. GUI thread.
 */
class DialogEnterClassRoom : public DialogBase
{
    Q_OBJECT

public:
    explicit DialogEnterClassRoom(QWidget *parent);
    ~DialogEnterClassRoom() override;

    // Kept across showings within one run.
    static QString lastClassId;
    // True until the first entry has been confirmed.
    static bool firstEntening;

public Q_SLOTS:
    void clickOkButton();

private:
    void fillSelectors();
    void showContext();
    // False when the machine id is unknown: the form then stays as built.
    bool showDefaults();

    std::unique_ptr<Ui_DialogEnterClassRoom> m_ui;
};
