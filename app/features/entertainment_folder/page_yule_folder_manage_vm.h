#pragma once

#include "core/async/future.h"
#include "models/folder_item.h"

#include <QList>
#include <QObject>

#include <functional>

// The category management sheet's state: the user's own categories (shown and hidden alike)
// and the service's, with add, rename and delete. Each change is one request, then a reload of
// the sheet's lists, then the opener's onChanged.
class PageYuleFolderManageVm : public QObject {
    Q_OBJECT
public:
    using ToastAction = std::function<void(const QString &)>;

    PageYuleFolderManageVm(ToastAction toast, std::function<void()> onChanged,
                           QObject *parent = nullptr);

    const QList<FolderItem> &ownList() const { return own_; }
    const QList<FolderItem> &systemList() const { return system_; }
    bool loading() const { return loading_; }
    bool busy() const { return changing_; }

    // None of these fails: failures end in a toast.
    Future<Unit> refresh();
    Future<Unit> addCategory(const QString &name);
    Future<Unit> renameCategory(qint64 id, const QString &name);
    Future<Unit> deleteCategory(qint64 id);

    // A category's name as it is sent: trimmed, its line breaks turned into spaces (a title
    // is one line). Empty when nothing but blanks was given.
    static QString cleanName(const QString &name);

Q_SIGNALS:
    void changed();

private:
    Future<Unit> change(Future<Unit> request, const char *where);
    void _toast(const QString &text);

    ToastAction toast_;
    std::function<void()> onChanged_;
    QList<FolderItem> own_;
    QList<FolderItem> system_;
    bool loading_ = false;
    bool changing_ = false;
    int loads_ = 0;
};
