#pragma once

#include "utils/viewutility/toasttiptype.h"

#include <QRect>
#include <QString>
#include <QVector>

class QToolButton;
class QWidget;

// Dialogs and toasts for every layer; the view answers them
// (view/common/viewpopups.cpp). None shows while this process simulates a
// student: the tips do nothing and the questions answer yes.

// A one-button message with text; returns when the user has closed it. The
// dialog is announced with NotificationCenter::signal_showPopWindow.
void popTipDialog(const QString &text, bool modal, QWidget *parent);
// As popTipDialog with the text of key; nothing when the key has no text.
void popTipDialogWithKey(const QString &key, bool modal, QWidget *parent);
// A yes/no question with an optional hint; true when the user chose OK.
bool popInquiryDlg(const QString &text, const QString &hint, QWidget *parent);
// As popInquiryDlg with the texts of keys (an empty key keeps the dialog's
// own text); false without a dialog when textKey has no text.
bool popInquiryDlgWithKey(const QString &textKey,
                          const QString &hintKey,
                          const QString &okKey,
                          const QString &cancelKey,
                          QWidget *parent);
bool popInquiryDlgWithKey(const QString &textKey, const QString &hintKey, QWidget *parent);

// Brings a minimised main window back to the state it had.
void recoverFromMinimized();

// Toasts over the main window (ToastTipManager): the text of a text key, or
// the text itself. Ids are 0 when no toast manager is set up.
int makeToast(EToastTipType type, const QString &textOrKey, int ms);
void closeToast(int id);
void updateToastText(int id, const QString &textOrKey);
// Whether the toast of id shows now; false for 0.
bool toastShown(int id);
// Whether a toast of the text of a text key, or of the text itself, shows now.
bool toastTextShown(const QString &textOrKey);

// Whether a tool's page address (the parameter's value) is set; when it is
// not, the user is told the tool is not set up ("toolNotConfigured") and
// the parameter is logged, so that no empty or failing window opens.
bool toolAddressConfigured(const QString &address, const QString &parameter);

// A fixed-size tool button child of parent with the text of tipKey as tool tip.
QToolButton *createActionButton(
        QWidget *parent, const QString &objectName, const QString &tipKey, int width, int height);

// The side panel's normal width (dimension "exploreFrameWidth", 240 by default).
int getFixExploreFrameInitWidth();

// Screen geometry. Each takes the screens' geometries, or uses those of the
// connected screens.

// Pulls rect into the screen that holds its centre, unless some screen holds
// all of it; true when rect was changed.
bool calcWinStopRectMutiScreen(QRect &rect);
bool calcWinStopRectMutiScreen(QRect &rect, const QVector<QRect> &screens);
// Whether a window with geometry may move its top-left corner to (x, y);
// clamps x and y into the screen holding the window when the move would leave
// the screens.
bool isAcceptMoved(int &x, int &y, const QRect &geometry);
bool isAcceptMoved(int &x, int &y, const QRect &geometry, const QVector<QRect> &screens);
// As isAcceptMoved, kept on the primary screen, for a window wholly on it.
bool isMainScreenMoved(int &x, int &y, const QRect &geometry);
bool isMainScreenMoved(int &x, int &y, const QRect &geometry, const QRect &primaryScreen);
