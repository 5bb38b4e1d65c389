#pragma once

#include <QFrame>

class QLabel;

/*
 * The cover that blocks the schedule page while a critical update is
 * pending: a background picture and the request to update. The updater's
 * own question offers the installation meanwhile. GUI thread.
 */
class ForceUpdateDialog : public QFrame
{
    Q_OBJECT

public:
    explicit ForceUpdateDialog(QWidget *parent);

    void setMessage(const QString &message);

private slots:
    // Installs the newest update through the updater (after its question).
    void onUpdate();

private:
    QLabel *m_label;
};
