#pragma once

#include "docmanager/view/avdocitem.h"

// An audio document: a small player bar of fixed size.
class AudioDocItem : public AVDocItem
{
    Q_OBJECT

public:
    AudioDocItem(const QString &id, QWidget *containerFrame, const QString &path);

    bool open() override;
    bool isFixedSize() const override { return true; }
    void createPlayer() override;

protected:
    void onLoadedNotify() override;
    void onLoadErrorNotify(int code, const QString &message) override;
};
