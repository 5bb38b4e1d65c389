#pragma once

#include "basedragframe.h"

class QLabel;

/*
 * A drag frame that names itself: the title sits at the left of the header
 * strip, and is the window's title too.
 */
class BaseDragFrameEx : public BaseDragFrame
{
    Q_OBJECT

public:
    explicit BaseDragFrameEx(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return windowTitle(); }

    void setupView() override;

private:
    QLabel *m_titleLabel = nullptr;
};
