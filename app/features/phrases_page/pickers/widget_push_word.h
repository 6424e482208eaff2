#pragma once

#include "core/async/future.h"
#include "features/phrases_page/pickers/widget_push_word_vm.h"

#include <QWidget>

#include <functional>
#include <optional>

class FolderChipBar;
class PaginationBar;
class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class ToggleSwitch;

// The choice the picker's dialog closes with: the script and the position of the chosen
// folder chip (0 is "全部"), not a folder id.
struct PushedWord {
    qint64 id;
    int folderIndex;
    bool operator==(const PushedWord &) const = default;
};

// The searchable, paged list of the user's scripts from which one is sent to a prompter. With
// an onPush action (the console) "推送" calls it and the picker stays; without one (the boards'
// switching dialog) the first "推送" reports `pushed` once, and the dialog closes with it.
class WidgetPushWord : public QWidget {
    Q_OBJECT
public:
    using OnPush = std::function<void(qint64 id, int folderIndex)>;
    explicit WidgetPushWord(OnPush onPush = {}, QWidget *parent = nullptr);

    // The boards' switching dialog: white, corner radius 10, at most 900 px wide and 86 % of the
    // window high, closed by a tap outside or Escape. Yields the pushed script, none when
    // dismissed.
    static Future<std::optional<PushedWord>> showDialog(QWidget *context);

    WidgetPushWordVm &viewModel() { return *vm_; }
    QLineEdit *searchField() const { return search_; }

    static constexpr int dialogMaxWidth = 900;
    static constexpr double dialogMaxHeightShare = 0.86;
    // Below these widths the search row shortens its texts and then shrinks.
    static constexpr int wideRow = 560;
    static constexpr int narrowRow = 440;

Q_SIGNALS:
    void pushed(qint64 id, int folderIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSearchRow();
    QWidget *buildWaiting();
    void render();
    void renderItems();
    void fitSearchRow(int width);
    void push(qint64 id, int folderIndex);
    void showMemoryHelp();

    WidgetPushWordVm *vm_;
    OnPush onPush_;
    bool pushedOnce_ = false;
    QStackedLayout *stack_ = nullptr;
    QWidget *waiting_ = nullptr;
    QWidget *folderFailure_ = nullptr;
    QLabel *folderError_ = nullptr;
    QWidget *content_ = nullptr;
    QWidget *searchRow_ = nullptr;
    QHBoxLayout *fieldLine_ = nullptr;
    QHBoxLayout *memoryLine_ = nullptr;
    QLineEdit *search_ = nullptr;
    class QAction *clear_ = nullptr;
    QPushButton *searchButton_ = nullptr;
    QToolButton *memoryLabel_ = nullptr;
    ToggleSwitch *memory_ = nullptr;
    FolderChipBar *chips_ = nullptr;
    QScrollArea *list_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
    PaginationBar *pages_ = nullptr;
    int shownItemsRevision_ = -1;
};
