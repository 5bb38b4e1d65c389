#pragma once

#include "view/common/basedragframe.h"

class CefDiceWebAdapter;
class CefWebViewOsr;
class QCloseEvent;

/*
 * The dice window: a title over the die page in a browser view. The teacher
 * rolls by clicking the die (a click at rest rolls a new number, a click
 * while it rolls plays the current one again); everyone's window rolls to
 * the numbers it is handed (showDiceAnimation). The teacher's window has a
 * close button. It deletes itself when closed; the close waits until its
 * browser view is on its way out. GUI thread.
 */
class DiceDisplayDialog : public BaseDragFrame
{
    Q_OBJECT

public:
    static constexpr int frameWidth = 300;
    static constexpr int frameHeight = 330;

    explicit DiceDisplayDialog(QWidget *parent);
    ~DiceDisplayDialog() override;

    void showDiceAnimation(int number);

    int currentNumber() const { return m_currentNumber; }
    CefWebViewOsr *webView() const { return m_webView; }
    CefDiceWebAdapter *webAdapter() const { return m_webAdapter; }

    // The hosted copy of the die page, loaded when the page file cannot be
    // written; under the configured "secureWebUrl".
    static QString hostedPageUrl();

Q_SIGNALS:
    void signal_numberChanged(int number);
    void signal_diceClose();

protected Q_SLOTS:
    void slot_onUserClickDice(bool restart);
    void slot_reload();
    void slot_onRequestCenterWindow(QString type);
    void slot_onWindowCloseRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void setSelfDefineLayout(QFrame *content) override;
    void doAfterCloseBtnClicked() override;

private:
    void loadPage();

    int m_currentNumber = 0;
    CefWebViewOsr *m_webView = nullptr;
    CefDiceWebAdapter *m_webAdapter = nullptr;
};
