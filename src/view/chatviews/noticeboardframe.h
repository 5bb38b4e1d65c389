#pragma once

#include <QFrame>

/*
 * The class notice over the chat of the large-class side panels; the teacher
 * may edit and publish it. Skeleton: it keeps whether it may be edited; the
 * notice text, its editor and publishing come with the notice board. GUI
 * thread.
 */
class NoticeBoardFrame : public QFrame
{
    Q_OBJECT

public:
    explicit NoticeBoardFrame(QWidget *parent = nullptr)
        : QFrame(parent)
    {}

    void setup() {}
    void setCanEdit(bool canEdit) { m_canEdit = canEdit; }
    bool canEdit() const { return m_canEdit; }
    void reset() {}

public Q_SLOTS:
    void onRecvNotice(const QString &msg) { Q_UNUSED(msg) }
    void onEnablePublish() {}
    void onDisablePublish() {}
    void slot_onPublishNoticeResult(QString msg, bool result)
    {
        Q_UNUSED(msg)
        Q_UNUSED(result)
    }

Q_SIGNALS:
    void publishNotice(const QString &msg);

private:
    bool m_canEdit = false;
};
