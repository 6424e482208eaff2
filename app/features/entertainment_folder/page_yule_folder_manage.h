#pragma once

#include "core/async/future.h"
#include "models/folder_item.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class PageYuleFolderManageVm;
class QPushButton;
class QVBoxLayout;

// Slides the category management sheet in at the right edge of the window over a barrier;
// onChanged runs after every successful add, rename or delete. Completes when it has closed.
Future<Unit> showYuleFolderManageSideSheet(QWidget *context, std::function<void()> onChanged);

// The sheet itself: the user's own categories (rename, delete) and the service's (read only),
// side by side when it is wide enough, one above the other otherwise.
class PageYuleFolderManage : public QWidget {
    Q_OBJECT
public:
    static constexpr int minWidth = 400;
    static constexpr int maxWidth = 720;
    static constexpr double widthShare = 0.42;
    static constexpr double heightShare = 0.96;
    static constexpr int wideFrom = 560; // narrower bodies stack the two panels
    static constexpr int stackedListHeight = 320;

    PageYuleFolderManage(std::function<void()> onClose, std::function<void()> onChanged,
                         QWidget *parent = nullptr);

    PageYuleFolderManageVm *vm() const { return vm_; }
    QPushButton *addButton() const { return add_; }
    bool wide() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    QWidget *buildPanel(bool own);
    QWidget *buildRow(const FolderItem &category, bool editable);
    void askAdd();
    void askRename(const FolderItem &category);
    void askDelete(const FolderItem &category);

    PageYuleFolderManageVm *vm_;
    QPushButton *add_;
    QWidget *body_;
    QVBoxLayout *bodyLayout_;
    QPointer<QWidget> content_;
    bool wide_ = false;
};
