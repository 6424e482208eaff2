#pragma once

#include "core/async/future.h"
#include "models/model_folder.h"

#include <QList>
#include <QObject>

#include <optional>

// The folders of the folder sheet: loaded fresh at every opening, added, renamed, deleted and
// reordered on the spot. The answer to the latest load is the one shown.
class PageFolderChoiceVm : public QObject {
    Q_OBJECT
public:
    static constexpr int folderLimit = 100;

    explicit PageFolderChoiceVm(QObject *parent = nullptr);

    const QList<ModelFolder> &folders() const { return folders_; }
    const std::optional<ModelFolder> &selected() const { return selected_; }
    bool loading() const { return loading_; }

    Future<Unit> init() { return refresh(); }
    Future<Unit> refresh();
    void select(const ModelFolder &folder);
    // newIndex counts positions before the folder is taken out.
    Future<Unit> reorder(int oldIndex, int newIndex);
    // True when the service took it; a name of blanks only is refused without a request.
    Future<bool> addFolder(const QString &title);
    Future<bool> renameFolder(qint64 id, const QString &title);
    Future<bool> deleteFolder(qint64 id);

    // The question asked before deleting: the service moves the folder's scripts to the
    // recycle bin with it, so the user is told when there are any.
    static QString deleteQuestion(const ModelFolder &folder);

Q_SIGNALS:
    void changed();

private:
    Future<bool> changeThenRefresh(Future<Unit> change, const char *where);

    QList<ModelFolder> folders_;
    std::optional<ModelFolder> selected_;
    bool loading_ = false;
    int latestLoad_ = 0;
};
