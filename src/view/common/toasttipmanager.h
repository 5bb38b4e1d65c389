#pragma once

#include "utils/safesingleton.h"
#include "utils/viewutility/toasttiptype.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class ToastTip;

/*
 * A named button a toast can carry. The manager keeps it; its toast closes by
 * name (ToastTipManager::closeManualToastActionByName).
 */
class ManualToastAction : public QObject
{
    Q_OBJECT

public:
    ManualToastAction(const QString &name, const QString &buttonText, QObject *parent);

    QString name() const { return m_name; }
    QString buttonText() const { return m_buttonText; }

signals:
    // The toast's button was pressed.
    void signal_doAction(ManualToastAction *action);

private:
    QString m_name;
    QString m_buttonText;
};

/*
 * Toasts: short messages in bars stacked at the top of the main window (or of
 * another widget given per toast), horizontally centred. A text that is a key
 * of the text table shows that key's text. Showing a text closes a toast
 * already showing it. Ids count up from 1; 0 means no toast. GUI thread.
 */
class ToastTipManager : public QObject, public ns_utils::SafeSingleton<ToastTipManager>
{
    Q_OBJECT

public:
    ToastTipManager();
    ~ToastTipManager() override;

    // Toasts show over this window from now on; before, none is shown.
    void init(QWidget *mainWindow);
    // Closes every toast and shows none until the next init().
    void uninit();
    bool isInitialized() const { return !m_mainWindow.isNull(); }

    // Returns the toast's id; 0, showing nothing, before init() or when the
    // action's toast is already shown.
    int makeToast(EToastTipType type, const QString &textOrKey, int ms, ManualToastAction *action);
    int makeToast(QWidget *parent,
                  EToastTipType type,
                  const QString &textOrKey,
                  int ms,
                  ManualToastAction *action);
    // Nothing for 0 or an id that is not shown.
    void closeTip(int id);
    void updateToastText(int id, const QString &textOrKey);
    // True while a toast shows that text (or the text of that key).
    bool isToastHasDisplay(const QString &textOrKey) const;
    void closeAllToasts();
    // Lifts the toasts that stay until closed above later siblings.
    void raiseManualToasts();
    // Shifts the centre of the stack: the area left of the padding is not used.
    void updatePaddingLeft(int delta);
    int paddingLeft() const { return m_paddingLeft; }
    // Nothing: toasts are children of their window and go with it.
    void mainWindowMinimize(bool minimized) { Q_UNUSED(minimized) }

    ManualToastAction *findManualToastActionByName(const QString &name) const;
    // The kept action of that name, made when there is none.
    ManualToastAction *createManualToastAction(const QString &name, const QString &buttonText);
    // Closes the toast of the named action; the action stays kept.
    void closeManualToastActionByName(const QString &name);

    // The ids of the toasts shown, oldest first.
    QList<int> shownToastIds() const;
    QWidget *toastWidget(int id) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Toast
    {
        int id;
        EToastTipType type;
        QPointer<ToastTip> widget;
        QPointer<ManualToastAction> action;
    };

    void forget(int id);
    void relayout(QWidget *host);
    Toast *findToast(int id);
    const Toast *findShownText(const QString &text) const;

    QPointer<QWidget> m_mainWindow;
    QList<Toast> m_toasts;
    QHash<QString, ManualToastAction *> m_actions;
    int m_lastId = 0;
    int m_paddingLeft = 0;
};
