#pragma once

#include "view/dialog/dialogbase.h"

#include <QStringList>

/*
 * The network-details pop-up of the header bar's line-status button: value
 * rows for one stream and the line selector. For now it keeps what its opener
 * hands it and shows nothing; its rows and line buttons come with the
 * pop-ups. Deletes itself when closed.
 */
class NetworkPopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit NetworkPopupView(QWidget *parent = nullptr);

    // The stream whose values are shown, and the entries to show.
    virtual void setup(const QString &streamId, const QStringList &items);
    virtual void show(const QWidget *anchor);
    // Checks the button of that line (0-based).
    void updateCurrentIndex(int line);

    QString streamId() const { return m_streamId; }
    QStringList items() const { return m_items; }

private:
    QString m_streamId;
    QStringList m_items;
};
