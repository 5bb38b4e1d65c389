#pragma once

#include <QDialog>

class QFrame;
class QLabel;

/*
 * The hint under a device list that there are other devices of the kind to
 * try. Made per prompt; closes, and so deletes itself, once it loses
 * activation.
 */
class DeviceChangePopupView : public QDialog
{
    Q_OBJECT

public:
    explicit DeviceChangePopupView(QWidget *parent = nullptr);

    // deviceKey is the text key of the kind ("camera", "microphone",
    // "speaker"), count the number of devices of it.
    void setup(const QString &deviceKey, int count);
    // Right edge 6 px beyond the anchor's, top just below it.
    void show(const QWidget *anchor);

    QString hintText() const;

protected:
    bool event(QEvent *event) override;

private:
    QFrame *m_frame = nullptr;
    QLabel *m_hintLabel = nullptr;
};
