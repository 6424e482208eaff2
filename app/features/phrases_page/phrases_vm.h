#pragma once

#include "core/async/future.h"
#include "models/model_folder.h"
#include "models/model_word_list.h"
#include "models/word_item.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

// The user's own scripts, one page of 10 at a time, filtered by folder. Loads overlap: the
// answer to the latest request is the one shown, and a row deleted here never comes back with
// the answer of a load that was already on its way.
class PhrasesVm : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 10;

    explicit PhrasesVm(QObject *parent = nullptr);

    const QList<WordItem> &scripts() const { return scripts_; }
    // "全部" first, then the user's folders.
    const QList<ModelFolder> &folders() const { return folders_; }
    const std::optional<ModelFolder> &selectedFolder() const { return selectedFolder_; }
    int page() const { return page_; }
    bool loading() const { return loading_; }
    int lastPage() const { return lastPage_; }
    qint64 total() const { return total_; }
    int refreshGeneration() const { return refreshGeneration_; }

    // Loads the folders, then page 1.
    Future<Unit> init();
    Future<Unit> refresh();
    Future<Unit> loadPage(int page);
    void setFolder(const ModelFolder &folder);
    // Moves a row within the page; newIndex counts positions before the row is taken out.
    Future<Unit> reorder(int oldIndex, int newIndex);
    // isTop 1 pins, 0 unpins; true on success.
    Future<bool> setWordTop(qint64 id, int isTop);
    Future<Unit> deleteWord(qint64 id);

Q_SIGNALS:
    void changed();

private:
    Future<Unit> _loadFolders();
    void applyPage(int requested, int request, const ModelWordList &list);

    QList<WordItem> scripts_;
    QList<ModelFolder> folders_;
    std::optional<ModelFolder> selectedFolder_;
    int page_ = 1;
    bool loading_ = false;
    int lastPage_ = 1;
    qint64 total_ = 0;
    int refreshGeneration_ = 0;
    int latestRequest_ = 0;
    // Rows deleted here, with the last page request sent before the deletion succeeded.
    QHash<qint64, int> deletedBefore_;
};
