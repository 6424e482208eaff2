/*
 * Holds the picker's state and fetches it in two stages: init() loads the folders, and their
 * arrival triggers refresh() for the first page of scripts. Word lists are fetched through
 * request() alone, which numbers each call so that late answers can be told apart. State is
 * changed first and announced with changed afterwards, so listeners read a consistent picture.
 */
#include "features/phrases_page/pickers/widget_push_word_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "core/utils/text_clip.h"

#include <algorithm>

namespace {
const QString kMemoryKey = QStringLiteral("isMemoryHasRead");
} // namespace

WidgetPushWordVm::WidgetPushWordVm(QObject *parent)
    : QObject(parent) {}

QString WidgetPushWordVm::cutKeyword(const QString &text) {
    return TextClip::head(text, keywordMax);
}

void WidgetPushWordVm::init() {
    isMemory_ = SystemAbility::getLocalStorage<bool>(kMemoryKey).value_or(false);
    _loadFolders();
}

void WidgetPushWordVm::retryFolders() {
    if (!folderError_.isEmpty())
        _loadFolders();
}

void WidgetPushWordVm::_loadFolders() {
    // One folder fetch at a time; a second call while one runs is dropped.
    if (foldersLoading_)
        return;
    foldersLoading_ = true;
    folderError_.clear();
    emit changed();
    getFoldersMixin().then(this, [this](const Result<QList<ModelFolder>> &fetched) {
        foldersLoading_ = false;
        if (!fetched.ok()) {
            LogUtils::e(QStringLiteral("加载文件夹失败 ") + fetched.error());
            folderError_ = fetched.error();
            emit changed();
            return;
        }
        // A made-up entry with id 0. setFolderIndex() treats that id as no folder, so the request
        // goes out without a folder filter.
        ModelFolder all;
        all.id = 0;
        all.title = QStringLiteral("全部");
        folders_ = fetched.value();
        folders_.prepend(all);
        ++foldersRevision_;
        // A new list may have other folders at the old position, so the selection returns to "全部"
        // before the scripts are fetched.
        folderIndex_ = 0;
        folderId_.reset();
        emit changed();
        refresh();
    });
}

void WidgetPushWordVm::refresh() {
    // The page counts too: if page 3 of the same query is on its way, the queries differ and page
    // 1 replaces it.
    if (loading_ && inFlight_ == Query{1, folderId_, keyword_})
        return;
    page_ = 1;
    items_.clear();
    ++itemsRevision_;
    emit changed();
    request(1);
}

void WidgetPushWordVm::loadPage(int page) {
    if (loading_)
        return;
    request(page);
}

void WidgetPushWordVm::request(int page) {
    const quint64 generation = ++generation_;
    inFlight_ = {page, folderId_, keyword_};
    loading_ = true;
    emit changed();
    Api::apiWordList(page, pageSize, folderId_, keyword_)
        .then(this, [this, generation, page](const Result<ModelWordList> &reply) {
            if (!reply.ok())
                LogUtils::e(QStringLiteral("加载台词失败 ") + reply.error());
            // If request 5 is followed by 6, the answer to 5 stops here and loading_ stays true
            // for 6. A failure of the old request is still logged above.
            if (generation != generation_)
                return; // a later request replaced this one
            loading_ = false;
            // Page and items stay as they were: a failed page change keeps the old page, a failed
            // refresh the emptied list.
            if (!reply.ok()) {
                emit changed();
                return;
            }
            // The server's page number wins over the requested one if it sends any. The last page
            // is at least 1, even when the reply says 0.
            page_ = int(reply->currentPage.value_or(page));
            lastPage_ = int(std::max<qint64>(1, reply->lastPage.value_or(1)));
            items_ = reply->data.value_or(QList<WordItem>());
            ++itemsRevision_;
            emit changed();
        });
}

void WidgetPushWordVm::setFolderIndex(int index) {
    if (index == folderIndex_)
        return;
    folderIndex_ = index;
    // An index out of range, a missing id and id 0 all count as no folder.
    const bool real = index >= 0 && index < folders_.size() && folders_[index].id.value_or(0) != 0;
    folderId_ = real ? folders_[index].id : std::nullopt;
    keyword_ = QString(QStringLiteral(""));
    refresh();
}

void WidgetPushWordVm::setKeyword(const QString &text) {
    keyword_ = text.isEmpty() ? std::nullopt : std::optional<QString>(cutKeyword(text));
}

void WidgetPushWordVm::updateMemory(bool value) {
    // The switch takes effect before it is stored; if saving fails, that is only logged and the
    // value holds for this session.
    isMemory_ = value;
    emit changed();
    SystemAbility::saveLocalStorage(kMemoryKey, value).then(this, [](const Result<Unit> &saved) {
        if (!saved.ok())
            LogUtils::e(QStringLiteral("保存台词定位开关失败 ") + saved.error());
    });
}
