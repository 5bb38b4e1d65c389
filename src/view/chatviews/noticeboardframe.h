#pragma once

#include <QFrame>
#include <QString>

class NoticeEdit;
class QLabel;
class QPushButton;

/*
 * The class notice over the chat of the large-class side panels: one short
 * text that the teacher writes and publishes through the chat page, and that
 * everyone else reads. Notices travel percent-encoded; the board keeps the
 * last one the page confirmed, to fall back to when a publish fails. While the
 * teacher edits, incoming notices are dropped so that the edit is not
 * overwritten. GUI thread.
 */
class NoticeBoardFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kMaxNoticeLength = 150;

    explicit NoticeBoardFrame(QWidget *parent = nullptr);

    void setup();
    void setCanEdit(bool canEdit);
    bool canEdit() const { return m_canEdit; }
    void reset();
    void setEditMode(bool on);
    bool isEditMode() const { return m_editMode; }
    void setFixValue();

    // The notice shown now and the last one the page confirmed.
    QString notice() const { return m_notice; }
    QString confirmedNotice() const { return m_confirmedNotice; }

public Q_SLOTS:
    void onRecvNotice(const QString &msg);
    void onEnablePublish();
    void onDisablePublish();
    void slot_onPublishNoticeResult(QString msg, bool result);
    void selectSave(bool checked = false);
    void selectCancel(bool checked = false);
    void editNotice(bool checked = false);
    void onInputChanged(int charCount, int lineCount);

Q_SIGNALS:
    // msg is percent-encoded.
    void publishNotice(const QString &msg);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *createTitleRow();
    QWidget *createEditorRow();
    QWidget *createButtonRow();
    void UpdateEditBtnState(bool active);
    void enterEditMode();
    void leaveEditMode();
    void updateContentView();
    void publishNoticeInner();
    // Replaces the notice and the confirmed notice, and shows them.
    void showConfirmedNotice(const QString &notice);

    int m_scale = 1;
    int m_referenceWidth = 320;
    int m_sideMargin = 20;
    int m_counterIndent = 4;
    bool m_canEdit = false;
    bool m_editMode = false;
    bool m_publishEnabled = false;
    NoticeEdit *m_editor = nullptr;
    QLabel *m_counterLabel = nullptr;
    QFrame *m_buttonRow = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_noNoticeLabel = nullptr;
    int m_emptyHeight = 73;
    QString m_notice;
    QString m_confirmedNotice;
};
