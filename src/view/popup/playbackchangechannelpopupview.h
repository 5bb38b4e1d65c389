#pragma once

#include <QDialog>

/*
 * The playback line chooser of a recorded lesson: one button per line. For
 * now it keeps the line count and the current line and shows nothing; the
 * buttons and the line change come with the pop-ups. Deletes itself when
 * closed.
 */
class playbackChangeChannelPopupView : public QDialog
{
    Q_OBJECT

public:
    playbackChangeChannelPopupView(QWidget *parent, int lineCount, int currentIndex);

    void setup() {}
    void show(const QWidget *) {}

    int lineCount() const { return m_lineCount; }
    int currentIndex() const { return m_currentIndex; }

private:
    int m_lineCount;
    int m_currentIndex;
};
