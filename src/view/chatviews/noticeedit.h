#pragma once

#include "view/common/customedit.h"

/*
 * The text box of the notice board: read-only with a hidden cursor while the
 * notice is shown, bordered and editable while the teacher writes it. GUI
 * thread.
 */
class NoticeEdit : public CustomEdit
{
    Q_OBJECT

public:
    explicit NoticeEdit(QWidget *parent = nullptr);

    void enableInputMode(bool on);
    // The plain text without leading and trailing blanks.
    QString getResultText() const;

Q_SIGNALS:
    void inputChanged(int charCount, int lineCount);

protected:
    void onTextChanged() override;
};
