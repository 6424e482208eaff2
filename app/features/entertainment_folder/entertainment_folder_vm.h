#pragma once

#include "core/async/future.h"
#include "models/content_item.h"
#include "models/folder_item.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

// The interaction folder page's state: the user's shown and hidden categories, the selected
// one, and a page of its system lines and of the user's own lines. Answers for a category that
// is no longer the selected one, or for an older category list, are dropped.
class EntertainmentFolderVm : public QObject {
    Q_OBJECT
public:
    using ToastAction = std::function<void(const QString &)>;
    static constexpr int systemType = 1;
    static constexpr int ownType = 2;

    explicit EntertainmentFolderVm(ToastAction toast, QObject *parent = nullptr);
    ~EntertainmentFolderVm() override;

    bool disposed() const { return disposed_; }
    const std::optional<QList<FolderItem>> &showCategories() const { return shown_; }
    const std::optional<QList<FolderItem>> &hiddenCategories() const { return hidden_; }
    const std::optional<FolderItem> &selectedCategory() const { return selected_; }
    int detailSegment() const { return segment_; }
    int pageSize() const { return pageSize_; }
    const QList<ContentItem> &systemLines() const { return source(systemType).lines; }
    const QList<ContentItem> &ownLines() const { return source(ownType).lines; }
    int systemPage() const { return source(systemType).page; }
    int ownPage() const { return source(ownType).page; }
    bool systemLoading() const { return source(systemType).loading; }
    bool ownLoading() const { return source(ownType).loading; }
    bool systemHasMore() const { return source(systemType).hasMore; }
    bool ownHasMore() const { return source(ownType).hasMore; }

    Future<Unit> getCateList();
    // Page 1 of both kinds of lines; a load of either kind still running is superseded.
    Future<Unit> reloadBothContent(const FolderItem &category);
    // type 1: system lines, 2: own lines. Nothing while that kind is loading already.
    Future<Unit> loadContentForType(const FolderItem &category, int page, int type);
    void selectCategory(const FolderItem &category);
    void setDetailSegment(int segment);
    // Shows a hidden category again (appended to the shown ones).
    Future<Unit> addFolder(const FolderItem &category);
    // Hides a shown category.
    Future<Unit> removeFolder(const FolderItem &category);
    // newPosition counts the moved row still in place.
    Future<Unit> reorderShowList(int oldPosition, int newPosition);
    Future<Unit> deleteUserLine(qint64 id);
    void dispose();

Q_SIGNALS:
    void changed();

private:
    struct LineSource {
        QList<ContentItem> lines;
        int page = 1;
        bool loading = false;
        bool hasMore = true;
        int generation = 0; // answers of an older generation are dropped
    };

    LineSource &source(int type) { return type == systemType ? system_ : own_; }
    const LineSource &source(int type) const { return type == systemType ? system_ : own_; }
    void resetDetail();
    void supersede(LineSource &lines);
    void notify();
    void report(const QString &prefix, const QString &error, const char *where);
    Future<Unit> reloadSelected();
    Future<Unit> changeVisibility(const FolderItem &category, bool show);

    ToastAction toast_;
    bool disposed_ = false;
    std::optional<QList<FolderItem>> shown_;
    std::optional<QList<FolderItem>> hidden_;
    std::optional<FolderItem> selected_;
    int segment_ = 0;
    LineSource system_;
    LineSource own_;
    int pageSize_ = 10;
    int categoryLoads_ = 0;
    QSet<qint64> visibilityInFlight_; // a second press on show or hide sends nothing
};
