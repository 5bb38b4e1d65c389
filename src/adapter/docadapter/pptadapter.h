#pragma once

#include "adapter/docadapter/slideadapter.h"

/*
 * Local presentations: this system has no presentation program to drive,
 * so the adapter opens nothing and says so. It answers one page, refuses to
 * turn, and passes on the errors a presentation program would report, all
 * but the one a program raises when it closes a presentation already gone.
 */
class PPTAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    // display: the widget a presentation would be shown in; may be null.
    PPTAdapter(const QString &docId, QWidget *display);

    bool openPresentation(const QString &url) override;
    bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls) override;
    QWidget *getView() const override { return nullptr; }
    void show() override {}
    void hide() override {}
    void close() override {}
    void resize(QResizeEvent *event) override { Q_UNUSED(event) }
    bool opened() const override { return !m_presentationPath.isEmpty(); }

    bool toFirstPage() override { return false; }
    bool toPreviousPage() override { return false; }
    bool toNextPage() override { return false; }
    bool toLastPage() override { return false; }
    bool toPage(int pageIndex, int stepIndex) override;
    int getCurrentPageIndex() const override { return 1; }
    int getPageCount() const override { return 1; }

public Q_SLOTS:
    void throwException(int code, QString source, QString desc, QString help);

private:
    QString m_presentationPath;
};
