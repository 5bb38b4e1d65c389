#pragma once

#include <QFrame>

class QLabel;

/*
 * The cover that blocks the schedule page while a critical update is
 * pending: a background picture and the request to update. The updater that
 * would install the update is not built yet, so nothing starts one from
 * here. GUI thread.
 */
class ForceUpdateDialog : public QFrame
{
    Q_OBJECT

public:
    explicit ForceUpdateDialog(QWidget *parent);

    void setMessage(const QString &message);

private:
    QLabel *m_label;
};
