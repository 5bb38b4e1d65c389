#pragma once

#include <QObject>

class ActorsSmall32ClassPreviewFrameFlexible;
class PreviewFrame;
class PreviewVideoHolder;

/*
 * What differs between the two layouts of the small-class strip: building
 * the layout's frame and rows, which student seats a page shows, page turns
 * and buttons, the seat order and the page a roll call brings up. An
 * operation keeps no state: it works on its container's seats and rows,
 * and the page arithmetic is SeatPaging's.
 */
class LayoutTypeOperation : public QObject
{
    Q_OBJECT

public:
    explicit LayoutTypeOperation(ActorsSmall32ClassPreviewFrameFlexible *container);

    // Builds the layout's frame, rows and teacher button frame; once.
    virtual void initLayout() = 0;
    // Decides and applies the seats on screen: direction -1 the previous
    // page, 1 the next, 0 the page as it is.
    virtual void updateStudentSeatsShow(int direction) = 0;
    virtual void updatePageBtnPos() = 0;
    virtual void resortStudentList() = 0;
    // Moves a newly seated student's seat forward.
    virtual void putFrameToFront(const PreviewVideoHolder *holder) = 0;
    // Enables (true) or greys out (false) this layout's layout button.
    virtual void ShowSmallclassChangeLayouBtn(bool enable) = 0;
    virtual void UpdateSmallclassChangeLayoutBtn(bool fiveSeat) = 0;
    // Moves seats between rows after a state change.
    virtual void updateLayoutStudentFrame() = 0;
    // The width of the strip's parts that are not seats.
    virtual int getExtSpacing() const = 0;
    virtual void showLefBtn(bool enable) = 0;
    virtual void showRightBtn(bool enable) = 0;
    // Pages so that seat is on screen.
    virtual void showRandomRollCallSeats(PreviewFrame *seat) = 0;

protected:
    // The container's own refresh and page buttons, once the rows settled.
    void refreshAfterRowsSettle();
    // Every student seat passes its page visibility on to its stream and
    // shows or hides.
    void applySeatVisibility();

    ActorsSmall32ClassPreviewFrameFlexible &c;
};

// The five-seat row: the away students keep their places on every page, the
// seated students are paged into the rest, six places in all.
class LayoutType5Operation : public LayoutTypeOperation
{
    Q_OBJECT

public:
    using LayoutTypeOperation::LayoutTypeOperation;
    ~LayoutType5Operation() override;

    void initLayout() override;
    void updateStudentSeatsShow(int direction) override;
    void updatePageBtnPos() override;
    void resortStudentList() override;
    void putFrameToFront(const PreviewVideoHolder *holder) override;
    void ShowSmallclassChangeLayouBtn(bool enable) override;
    void UpdateSmallclassChangeLayoutBtn(bool fiveSeat) override;
    void updateLayoutStudentFrame() override;
    int getExtSpacing() const override;
    void showLefBtn(bool enable) override;
    void showRightBtn(bool enable) override;
    void showRandomRollCallSeats(PreviewFrame *seat) override;
};

// The sixteen-seat grid: two rows of eight, every seat paged in its order.
class LayoutType16Operation : public LayoutTypeOperation
{
    Q_OBJECT

public:
    using LayoutTypeOperation::LayoutTypeOperation;

    void initLayout() override;
    void updateStudentSeatsShow(int direction) override;
    void updatePageBtnPos() override;
    void resortStudentList() override;
    void putFrameToFront(const PreviewVideoHolder *holder) override;
    void ShowSmallclassChangeLayouBtn(bool enable) override;
    void UpdateSmallclassChangeLayoutBtn(bool fiveSeat) override;
    void updateLayoutStudentFrame() override;
    int getExtSpacing() const override;
    void showLefBtn(bool enable) override;
    void showRightBtn(bool enable) override;
    void showRandomRollCallSeats(PreviewFrame *seat) override;
};
