#pragma once

#include "core/async/future.h"
#include "models/content_item.h"
#include "models/folder_item.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// How the line edit dialog was opened: a new own line, an own line changed, or a system line
// copied into a new own line.
enum class EntertainmentLineEditMode { create, edit, copyFromSystem };

// The line edit dialog's state: the categories to choose from, the chosen one, the two texts
// and the one save at a time.
class EntertainmentLineEditVm : public QObject {
    Q_OBJECT
public:
    using ToastAction = std::function<void(const QString &)>;
    static constexpr int contentLimit = 1000;

    EntertainmentLineEditVm(EntertainmentLineEditMode mode, std::optional<ContentItem> seed,
                            std::optional<qint64> presetCategoryId, ToastAction toast,
                            QObject *parent = nullptr);

    EntertainmentLineEditMode mode() const { return mode_; }
    const QList<FolderItem> &categories() const { return categories_; }
    const std::optional<FolderItem> &selectedCategory() const { return selected_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    const QString &searchText() const { return search_; }
    const QString &contentText() const { return content_; }

    // Loads the categories, then fills the texts and the category from the seed.
    Future<Unit> init();
    void setSearchText(const QString &text);
    void setContentText(const QString &text);
    void chooseCategory(const FolderItem &category);
    // True when the service took the line. While a save is running another sends nothing and
    // the texts stay as they were sent. The answer comes even when the model is gone by then
    // (the user left during the save).
    Future<bool> save();

    // "字数" and the count; "预计:" and the speaking time at four characters a second.
    static QString countText(int units);
    static QString estimateText(int units);

Q_SIGNALS:
    void changed();
    // The texts were filled from the seed.
    void textsApplied();

private:
    void applySeed();
    void toast(const QString &text);

    EntertainmentLineEditMode mode_;
    std::optional<ContentItem> seed_;
    std::optional<qint64> presetCategoryId_;
    ToastAction toast_;
    QList<FolderItem> categories_;
    std::optional<FolderItem> selected_;
    bool loading_ = true;
    bool saving_ = false;
    QString search_;
    QString content_;
};
