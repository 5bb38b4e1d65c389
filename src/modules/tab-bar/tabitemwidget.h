#pragma once

#include <QPushButton>
#include <QString>

/*
 * One tab of the document tab bar: a tall narrow button whose title is drawn
 * turned to read downwards, with a close button at its foot. The close
 * button of a tab that is not selected shows only under the pointer. GUI
 * thread.
 */
class TabItemWidget : public QPushButton
{
    Q_OBJECT

public:
    explicit TabItemWidget(QWidget *parent);

    static constexpr int tabWidth = 26;
    static constexpr int tabHeight = 158;

    void setId(const QString &id) { m_id = id; }
    QString id() const { return m_id; }
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    bool isSelectedStyle() const { return m_selected; }

    void setStyleMode(bool selected);
    void setShowCloseButton(bool show);

Q_SIGNALS:
    void signal_tabClose(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void closeButtonClicked();

    QString m_id;
    QString m_title;
    QPushButton *m_closeButton = nullptr;
    bool m_selected = false;
    bool m_hovered = false;
};
