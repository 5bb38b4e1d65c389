#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

/*
 * Answers every modal run of the program's dialogs while it lives, so that no
 * test waits on a user: each dialog is recorded and handed to the answer.
 * One at a time.
 */
class DialogAnswerer
{
public:
    using Answer = std::function<void(QDialog *dialog)>;

    // The default answer presses OK.
    explicit DialogAnswerer(Answer answer = pressButton(QStringLiteral("okButton")));
    ~DialogAnswerer();

    void setAnswer(Answer answer) { m_answer = std::move(answer); }

    // One entry per run seen: the text of a ConfirmDialog, empty for others.
    QStringList texts() const { return m_texts; }
    int count() const { return m_texts.size(); }
    // The names of the buttons the last dialog showed, in order.
    QStringList lastVisibleButtons() const { return m_lastButtons; }
    QStringList lastHints() const { return m_lastHints; }

    // Clicks the button of that object name (or whose text is name).
    static Answer pressButton(const QString &name);
    // Closes the dialog without a button.
    static Answer closeDialog();

private:
    void seen(QDialog *dialog);

    Answer m_answer;
    QStringList m_texts;
    QStringList m_lastButtons;
    QStringList m_lastHints;
};

// Loads the shipped text, background and dimension tables into the single
// UISettings, with language current.
void loadShippedUiTables(const QString &language);

// The texts of the toasts on show, in the order of their ids.
QStringList shownToastTexts();

// Whether a toast on show reads the current table's text of key: never for a
// key the table lacks, which a toast would show as the key itself.
bool toastShowsTextOf(const QString &key);

// The visible buttons of a window that do not show what they are, by object
// name (or text): a text drawn so that it cannot be seen (the button looks
// the same without it), or, without a text, one plain box without picture.
QStringList blankControls(QWidget *window);

// The screen as a user sees it: what tests of windows over windows look at.
namespace onscreen {

// The whole screen now.
QImage grab();
// Whether the colours are alike: each channel within tolerance.
bool near(const QColor &seen, const QColor &expected, int tolerance = 16);
// Whether the screen shows colour at point (global) within the wait; what it
// shows instead is logged.
bool shows(const QPoint &point, const QColor &colour, int waitMs = 15000);

} // namespace onscreen
