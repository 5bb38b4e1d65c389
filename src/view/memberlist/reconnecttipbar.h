#pragma once

#include <QWidget>

#include <memory>

class QLabel;
namespace Ui {
class ReconnectTipBar;
}

/*
 * A thin coloured bar with one centred line of text ("reconnecting" unless
 * told another text key), shown while the class's connection is being
 * restored. GUI thread.
 */
class ReconnectTipBar : public QWidget
{
    Q_OBJECT

public:
    explicit ReconnectTipBar(QWidget *parent = nullptr);
    ~ReconnectTipBar() override;

    void showBar(bool show);
    // The text of key in the current language, or a plain notice when the
    // table has no text for it.
    void showBar(bool show, const QString &key);

    QString text() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::ReconnectTipBar> ui;
    QLabel *m_tipLabel = nullptr;
};
