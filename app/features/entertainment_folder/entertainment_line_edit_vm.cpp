/*
 * Loads the categories, fills the two texts and the category from the seed, and sends one add or
 * edit request at a time. Loading starts out true and ends only with init()'s reply, so save()
 * sends nothing before that. State changes go out through changed(), while textsApplied() reports
 * that the seed replaced the texts. Failed requests are logged and toasted, and save() yields
 * false for a refused save as well as a failed one.
 */
#include "features/entertainment_folder/entertainment_line_edit_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "core/utils/tool.h"

#include <QCoreApplication>
#include <QPointer>

EntertainmentLineEditVm::EntertainmentLineEditVm(EntertainmentLineEditMode mode,
                                                 std::optional<ContentItem> seed,
                                                 std::optional<qint64> presetCategoryId,
                                                 ToastAction toast, QObject *parent)
    : QObject(parent)
    , mode_(mode)
    , seed_(std::move(seed))
    , presetCategoryId_(presetCategoryId)
    , toast_(std::move(toast)) {}

void EntertainmentLineEditVm::toast(const QString &text) {
    if (toast_)
        toast_(text);
}

// The future completes with Unit even when the request fails. In that case applySeed() is skipped,
// so no category is selected and save() stops at its category check.
Future<Unit> EntertainmentLineEditVm::init() {
    Future<Unit> done;
    Api::apiNewCategoryList().then(this, [this, done](const Result<ModelYuleFolder> &r) {
        loading_ = false;
        if (r.ok()) {
            // Hidden categories can be chosen too, listed after the shown ones; a missing list
            // counts as empty.
            categories_ = r.value().showList.value_or(QList<FolderItem>()) +
                          r.value().hiddenList.value_or(QList<FolderItem>());
            applySeed();
        } else {
            LogUtils::e(QStringLiteral("加载娱乐分类失败 ") + r.error() +
                        QStringLiteral(" EntertainmentLineEditVm::init"));
            toast(r.error());
        }
        Q_EMIT changed();
        done.complete(Unit{});
    });
    return done;
}

void EntertainmentLineEditVm::applySeed() {
    std::optional<qint64> wanted = presetCategoryId_;
    if (seed_ && mode_ != EntertainmentLineEditMode::create) {
        search_ = seed_->search;
        if (mode_ == EntertainmentLineEditMode::copyFromSystem && search_.isEmpty() &&
            seed_->category)
            search_ = seed_->category->title;
        content_ = seed_->content;
        // With a seed in category 7 and a preset of 3, an edit wants 7, while a copy wants 3 and
        // falls back to 7 only without a preset.
        if (mode_ == EntertainmentLineEditMode::edit)
            wanted = seed_->categoryId ? seed_->categoryId : presetCategoryId_;
        else if (!wanted)
            wanted = seed_->categoryId;
        // Emitted before the category is picked, so a slot here still sees the earlier selection;
        // init() emits changed() once both are set.
        Q_EMIT textsApplied();
    }
    selected_.reset();
    // Testing wanted first matters because two empty optionals compare equal: a category without
    // an id would otherwise match.
    for (const FolderItem &category : categories_)
        if (wanted && category.id == wanted) {
            selected_ = category;
            break;
        }
    // An edited line keeps its own category: when that one is not in the list, the user picks
    // one instead of the line moving to another category unseen.
    if (!selected_ && !categories_.isEmpty() && mode_ != EntertainmentLineEditMode::edit)
        selected_ = categories_.first();
}

void EntertainmentLineEditVm::setSearchText(const QString &text) {
    search_ = text;
}

void EntertainmentLineEditVm::setContentText(const QString &text) {
    content_ = text;
}

void EntertainmentLineEditVm::chooseCategory(const FolderItem &category) {
    selected_ = category;
    Q_EMIT changed();
}

Future<bool> EntertainmentLineEditVm::save() {
    if (saving_ || loading_)
        return Future<bool>::ready(false);
    if (!selected_ || !selected_->id) {
        toast(QStringLiteral("请选择娱乐分类"));
        return Future<bool>::ready(false);
    }
    const bool editing = mode_ == EntertainmentLineEditMode::edit;
    if (editing && (!seed_ || !seed_->id)) {
        toast(QStringLiteral("无法保存：缺少台词 id"));
        return Future<bool>::ready(false);
    }
    // Blank content is sent as no value, but other content keeps its outer spaces and line breaks;
    // only the search word is sent trimmed.
    const std::optional<QString> content =
        content_.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(content_);
    const QString trimmedSearch = search_.trimmed();
    const std::optional<QString> search =
        trimmedSearch.isEmpty() ? std::nullopt : std::optional<QString>(trimmedSearch);
    // Set before the request goes out, so a second call made from a changed() slot is already
    // turned away.
    saving_ = true;
    Q_EMIT changed();
    const qint64 categoryId = *selected_->id;
    Future<Unit> sent = editing ? Api::apiYuleEdit(categoryId, content, *seed_->id, search)
                                : Api::apiYuleAdd(categoryId, content, search);
    Future<bool> done;
    // The application, not this model, waits for the answer: a user who leaves during a slow
    // save still hears how it went, and the folder page still shows the line.
    QPointer<EntertainmentLineEditVm> self(this);
    // The callback holds its own copy of the toast action, since toast_ is gone once the model is
    // destroyed.
    sent.then(QCoreApplication::instance(), [self, toast = toast_, done](const Result<Unit> &r) {
        if (!r.ok()) {
            LogUtils::e(QStringLiteral("保存娱乐台词失败 ") + r.error() +
                        QStringLiteral(" EntertainmentLineEditVm::save"));
            if (toast)
                toast(r.error());
        }
        if (self) {
            self->saving_ = r.ok(); // a saved line closes the dialog: nothing more is sent
            Q_EMIT self->changed();
        }
        // Completed last, so whoever waits on the future finds saving_ already updated.
        done.complete(r.ok());
    });
    return done;
}

QString EntertainmentLineEditVm::countText(int units) {
    return QStringLiteral("字数%1").arg(units);
}

QString EntertainmentLineEditVm::estimateText(int units) {
    // Dividing by 4.0 keeps the fraction: 10 units give 2.5, where integer division would give 2.
    return QStringLiteral("预计:") + Tool::constructTime(units / 4.0);
}
