#pragma once

#include <QDialog>
#include <QStringList>

/*
 * The playback line chooser of a recorded lesson: one button per line of the
 * class parameter "vodUrls", the chosen one blue. Choosing another line
 * reports it and hands its URL to the class board through the signal hub.
 * Closes on a line change or when its window loses activation, and deletes
 * itself once closed (after setup()). GUI thread.
 */
class playbackChangeChannelPopupView : public QDialog
{
    Q_OBJECT

public:
    // lineCount is the number of "vodUrls" lines, currentIndex (0-based) the
    // line shown as chosen.
    playbackChangeChannelPopupView(QWidget *parent, int lineCount, int currentIndex);

    void setup();
    // Centred under the anchor with a 1 px gap; nothing for a null anchor.
    void show(const QWidget *anchor);
    // The button of index (0-based) blue, the others white.
    void changeSelectedButtonAppearence(int index);

    // "vodUrls" split at ";", empty parts dropped.
    static QStringList vodUrls();
    // The first line whose URL url contains, regardless of case; 0 when none
    // does.
    static int _calcUrlIndex(const QString &url);

    int lineCount() const { return m_lineCount; }
    int currentIndex() const { return m_selectedIndex; }

public slots:
    void channelChanged();

protected:
    bool event(QEvent *event) override;

private:
    QString channelText() const;

    int m_lineCount;
    int m_selectedIndex;
    // The line played before the last change.
    int m_previousIndex;
};
