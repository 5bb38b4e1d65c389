#pragma once

#include <QString>

class QWidget;

// Shows a one-button tip dialog with the text and waits until it is closed;
// nothing while this process simulates a student.
void popTipDialog(const QString &text, bool modal, QWidget *parent);
