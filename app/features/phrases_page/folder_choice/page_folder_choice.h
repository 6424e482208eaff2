#pragma once

#include "core/async/future.h"
#include "models/model_folder.h"

#include <QWidget>

#include <optional>

class PageFolderChoiceVm;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RowDragReorder;

// The side sheet in which the edit dialog's script gets its folder: the user's folders with
// add, rename, delete and reorder on the spot. A click on a row closes it with that folder.
class PageFolderChoice : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 360;
    static constexpr double heightShare = 0.98;

    // Slides the sheet in at the right edge of the window over a barrier; yields the chosen
    // folder, or none when it was dismissed.
    static Future<std::optional<ModelFolder>> show(QWidget *context);

    explicit PageFolderChoice(QWidget *parent = nullptr);
    PageFolderChoiceVm *vm() const { return vm_; }
    QPushButton *addButton() const { return add_; }

Q_SIGNALS:
    void chosen(const ModelFolder &folder);

private:
    void render();
    void addFolder();
    void renameFolder(const ModelFolder &folder);
    void deleteFolder(const ModelFolder &folder);
    QWidget *buildRow(const ModelFolder &folder, QWidget **handle);
    void swingAddButton();

    PageFolderChoiceVm *vm_;
    QPushButton *add_;
    QScrollArea *scroll_;
    QWidget *list_;
    QVBoxLayout *rows_;
    RowDragReorder *drag_;
    QWidget *empty_;
};
