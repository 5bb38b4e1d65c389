#pragma once

#include "view/dialog/dialogbase.h"

#include <QList>
#include <QPair>
#include <QStringList>

class QPushButton;
class QVBoxLayout;

/*
 * The network-details pop-up of the header bar's line-status button: up to
 * eight value rows (bitrates, loss rates, delays, line quality) of one
 * stream, kept current while it is open, and, when asked, the lines the user
 * may switch to: the class's stream services, or a large class's playback
 * lines for its audience. A chosen line is confirmed, reported and handed to
 * the class boards through the signal hub. Closes when its window loses
 * activation (not while the confirmation is up) and deletes itself once
 * closed. GUI thread.
 */
class NetworkPopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit NetworkPopupView(QWidget *parent = nullptr);

    // Builds the pop-up for the stream and the entries to show ("upBitrate"
    // ... "downQuality" rows, "changeStreamService" for the line buttons).
    // Called once, right after construction.
    virtual void setup(const QString &streamId, const QStringList &items);
    // Under the anchor, filled from the engine's last records and kept
    // current; nothing for a null anchor.
    virtual void show(const QWidget *anchor);
    // Checks the button of that line (0-based) and unchecks the others.
    void updateCurrentIndex(int index);

    QString streamId() const { return m_streamId; }
    QStringList items() const { return m_items; }

public slots:
    void onStreamQosUpdated(QString streamUrl, QString qosJson);
    // A line button was clicked.
    void onChangeStreamService();

protected:
    bool event(QEvent *event) override;

private:
    // Adds the line buttons; the number of rows the block takes.
    int createStreamServiceItem(QVBoxLayout *layout,
                                const QStringList &lines,
                                const QStringList &names);
    // The line buttons in line order; null where one is missing.
    QList<const QPushButton *> lineButtons() const;
    void updateItemValues(const QString &qosJson);
    void updateItemValue(const QString &key, const QString &value, const QString &unit);
    void updateStreamQuality(const QString &key, int level);

    QString m_streamId;
    QStringList m_items;
    // Set while the line-change confirmation is up.
    bool m_confirming = false;
    // (line id, button label), in button order.
    QList<QPair<QString, QString>> m_lines;
};
