#pragma once

#include "core/async/future.h"
#include "core/utils/loading.h"
#include "features/entertainment_folder/entertainment_line_edit_vm.h"

#include <QWidget>

#include <optional>

class CategoryIcon;
class LengthLimitedTextEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SettingSlider;

// Opens the line edit dialog over the window; true when the line was saved, false otherwise.
// A tap beside it does not close it; leaving is asked about first.
Future<bool>
showEntertainmentLineEditDialog(QWidget *context,
                                EntertainmentLineEditMode mode = EntertainmentLineEditMode::create,
                                const std::optional<ContentItem> &seed = std::nullopt,
                                std::optional<qint64> presetCategoryId = std::nullopt);

// The dialog's card: the search word with the counters, the category, the editor's font size
// and the line's text.
class EntertainmentLineEditDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 960;
    static constexpr double heightShare = 0.92;
    static constexpr int fontDefault = 16;

    EntertainmentLineEditDialog(EntertainmentLineEditMode mode, std::optional<ContentItem> seed,
                                std::optional<qint64> presetCategoryId, QWidget *parent = nullptr);

    EntertainmentLineEditVm *vm() const { return vm_; }
    QLineEdit *searchField() const { return search_; }
    LengthLimitedTextEdit *contentField() const { return content_; }
    QPushButton *saveButton() const { return save_; }
    QLabel *categoryLabel() const { return categoryText_; }
    QLabel *countLabel() const { return count_; }
    QLabel *estimateLabel() const { return estimate_; }
    SettingSlider *fontSlider() const { return fontSlider_; }
    // Asks whether to leave without saving; "确定" closes the dialog with false (and yields
    // true).
    Future<bool> confirmAndLeave();
    // The save on its way to the service, if any.
    const std::optional<Future<bool>> &saveInFlight() const { return inFlight_; }
    void chooseCategory();
    void handleSave();

Q_SIGNALS:
    void closeRequested(bool saved);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void render();
    void renderCounters();
    void fillTexts();
    void leave(bool saved);
    QWidget *buildHeader();
    QWidget *buildLeftColumn();
    QWidget *buildSearchCard();
    QWidget *buildCategoryRow();
    QWidget *buildFontCard();
    QWidget *buildContent();

    EntertainmentLineEditVm *vm_;
    QLineEdit *search_ = nullptr;
    LengthLimitedTextEdit *content_ = nullptr;
    QPushButton *save_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QWidget *categoryRow_ = nullptr;
    QHBoxLayout *categoryLayout_ = nullptr;
    CategoryIcon *categoryIcon_ = nullptr;
    QString categoryIconAddress_;
    QLabel *categoryText_ = nullptr;
    QLabel *count_ = nullptr;
    QLabel *estimate_ = nullptr;
    QLabel *limit_ = nullptr;
    QLabel *fontValue_ = nullptr;
    SettingSlider *fontSlider_ = nullptr;
    std::optional<Future<bool>> inFlight_;
    std::optional<Future<bool>> leaveQuestion_;
};
