#pragma once

#include "view/dialog/dialogbase.h"

#include <QString>

/*
 * Offers an application update, or tells the user the version is the latest.
 * Not built yet: the dialog shows no content and answers nothing; it only
 * keeps what its owner gives it. GUI thread.
 */
class CheckUpdateDialog : public DialogBase
{
    Q_OBJECT

public:
    CheckUpdateDialog(bool hasUpdate, bool needCancelButton, QWidget *parent);

    void setUpdateInfoText(const QString &text) { m_updateInfoText = text; }
    QString updateInfoText() const { return m_updateInfoText; }
    bool hasUpdate() const { return m_hasUpdate; }
    bool needCancelButton() const { return m_needCancelButton; }

Q_SIGNALS:
    void acceptUpdate(bool accepted);
    void rejectUpdate();
    void noUpdate();

private:
    const bool m_hasUpdate;
    const bool m_needCancelButton;
    QString m_updateInfoText;
};
