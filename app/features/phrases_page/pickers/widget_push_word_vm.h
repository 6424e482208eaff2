#pragma once

#include "models/model_folder.h"
#include "models/word_item.h"
#include "provider/folder_mixin.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The script picker's state: the folder chips ("全部" first), the scripts of the current page
// of the chosen folder and search text, the page bar and the position-memory switch. The last
// query wins: each request carries a generation, and an answer for an older one (another
// folder, another search, an earlier refresh) is dropped.
class WidgetPushWordVm : public QObject, private FolderMixin {
    Q_OBJECT
public:
    explicit WidgetPushWordVm(QObject *parent = nullptr);

    const QList<ModelFolder> &folders() const { return folders_; }
    int folderIndex() const { return folderIndex_; }
    std::optional<qint64> folderId() const { return folderId_; }
    const QList<WordItem> &items() const { return items_; }
    int page() const { return page_; }
    int lastPage() const { return lastPage_; }
    bool loading() const { return loading_; }
    bool isMemory() const { return isMemory_; }
    const std::optional<QString> &keyword() const { return keyword_; }
    // Why the folder list could not be fetched; empty while it loads or once it came.
    const QString &folderError() const { return folderError_; }
    // Grows whenever the folders or the items are replaced, so the view rebuilds only then.
    int foldersRevision() const { return foldersRevision_; }
    int itemsRevision() const { return itemsRevision_; }

    // Reads the memory switch and fetches the folders, then the first page of "全部".
    void init();
    // Fetches the folders again after they failed.
    void retryFolders();
    // Page 1 again, with the items cleared; an answer still on its way is dropped. While the
    // very same query is on its way (a double click on "搜索"), nothing more is sent.
    void refresh();
    // Ignored while a page is being fetched (the page bar is disabled then).
    void loadPage(int page);
    void setFolderIndex(int index);
    // Keeps the search text for the next request; sends nothing.
    void setKeyword(const QString &text);
    void updateMemory(bool value);

    // The keyword is cut to this many UTF-16 units, never through a surrogate pair.
    static constexpr int keywordMax = 20;
    static constexpr int pageSize = 15;
    static QString cutKeyword(const QString &text);

Q_SIGNALS:
    void changed();

private:
    struct Query {
        int page;
        std::optional<qint64> folderId;
        std::optional<QString> keyword;
        bool operator==(const Query &) const = default;
    };

    void _loadFolders();
    void request(int page);

    QList<ModelFolder> folders_;
    int folderIndex_ = 0;
    std::optional<qint64> folderId_;
    QList<WordItem> items_;
    int page_ = 1;
    int lastPage_ = 1;
    bool loading_ = false;
    bool isMemory_ = false;
    std::optional<QString> keyword_;
    QString folderError_;
    bool foldersLoading_ = false;
    quint64 generation_ = 0;
    Query inFlight_{};
    int foldersRevision_ = 0;
    int itemsRevision_ = 0;
};
