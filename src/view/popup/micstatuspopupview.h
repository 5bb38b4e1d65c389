#pragma once

#include "model/classtypes.h"

#include <QDialog>
#include <QPointer>

class QLabel;

/*
 * A one-line tip under a seat's microphone icon naming why the microphone
 * does not work (closed, not found, failed to open, not allowed by the
 * system). It sits 2 px below its anchor, centred on it and kept on the
 * parent's side of the screen, closes itself when its window is deactivated,
 * and deletes itself once closed (after setup()). GUI thread only.
 */
class MicStatusPopupView : public QDialog
{
    Q_OBJECT

public:
    explicit MicStatusPopupView(QWidget *parent = nullptr);

    // Builds the tip: 80 x 22 px, one text label.
    virtual void setup();
    // Places the tip under the anchor and shows it; nothing for a null anchor.
    virtual void show(const QWidget *anchor);
    // The text of the status, the tip as wide as the text; other statuses
    // than 2-5 give an empty tip.
    void setStatus(StreamDeviceStatus status);
    QString text() const;

Q_SIGNALS:
    void signal_hide();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updatePosition();

    QPointer<const QWidget> m_anchor;
    QLabel *m_label = nullptr;
};
