#pragma once

#include "utils/safesingleton.h"
#include "view/common/labelbase.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class QListWidget;

/*
 * A question-mark icon of the settings pages. Hovering it opens the one
 * shared help tip beside it with what initData() gave: a device key whose
 * solution file is read, or the solutions themselves.
 */
class VideoHelp : public QFrame
{
    Q_OBJECT

public:
    explicit VideoHelp(QWidget *parent = nullptr);

    // first: a device key ("camera", "mic", ...) when readFile is set,
    // otherwise the solutions, separated by "*\n".
    void initData(const QString &first,
                  const QString &headline,
                  bool showHeadline,
                  bool showHint,
                  bool readFile);

    // The icon as the settings pages show it ("audiohelp", 14 x 14), set up.
    static VideoHelp *createPageIcon(QWidget *parent,
                                     const QString &first,
                                     const QString &headline,
                                     bool showHeadline,
                                     bool showHint,
                                     bool readFile);

Q_SIGNALS:
    void
    show_tips(QString first, QString headline, bool showHeadline, bool showHint, bool readFile);
    void hide_tips();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_first;
    QString m_headline;
    bool m_showHeadline = false;
    bool m_showHint = false;
    bool m_readFile = false;
};

/*
 * The floating help tip of the settings pages: an optional headline, a list
 * of solutions and an optional closing hint in a bubble pointing left at the
 * icon. One for the program, shared by every icon; it stays open while the
 * pointer is on the icon or on the tip itself. GUI thread only.
 */
class QVideoHelpTip : public LabelBase, public ns_utils::SafeSingleton<QVideoHelpTip>
{
    Q_OBJECT

public:
    QVideoHelpTip();

    void initData(const QString &first, const QString &headline);
    void loadqss();

    // The solutions of a text: its parts between "*\n" marks, empty parts
    // dropped, in order.
    static QStringList splitSolutions(const QString &text);
    // The solution file of a device key in the user-interface language.
    static QString solutionFilePath(const QString &deviceKey);
    // How long the tip stays after the pointer left icon and tip; tests
    // shorten it.
    static void setHideCheckIntervalMs(int ms);

public Q_SLOTS:
    void slot_showtips(const QString &first,
                       const QString &headline,
                       bool showHeadline,
                       bool showHint,
                       bool readFile);
    void slot_hidetips();

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initUI();
    void killHideTimer();
    void fillList(const QStringList &solutions);

    QListWidget *m_solutionList = nullptr;
    QLabel *m_headlineLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    int m_hideTimerId = 0;
    bool m_showHeadline = false;
    bool m_showHint = false;
    bool m_readFile = false;
};
