#pragma once

#include "models/word_item.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class PhrasesRow;
class RowDragReorder;

// The row menu's entries.
enum class PhrasesMoreAction { edit, deleteWord, top };

// The script table: a header row ("名称", "更新时间", "操作", "更多") and one row per script,
// separated by thin lines. A row moves only when dragged by its handle; dropping it reports the
// old and the new index (counted before the row is taken out). An empty page shows the header
// alone.
class PhrasesTable : public QWidget {
    Q_OBJECT
public:
    explicit PhrasesTable(QWidget *parent = nullptr);

    void setRows(const QList<WordItem> &rows);
    int rowCount() const { return int(rows_.size()); }
    PhrasesRow *row(int index) const { return rows_.value(index); }

Q_SIGNALS:
    void startRequested(const WordItem &row);
    void actionRequested(const WordItem &row, PhrasesMoreAction action);
    void moved(int oldIndex, int newIndex);

private:
    QVBoxLayout *rowsLayout_;
    QList<PhrasesRow *> rows_;
    RowDragReorder *drag_;
};

// The row menu: a menu as any other (arrow keys, Enter, Escape), whose delete entry is red.
class PhrasesRowMenu : public QMenu {
    Q_OBJECT
public:
    explicit PhrasesRowMenu(QWidget *parent);
    void setDanger(QAction *action) { danger_ = action; }
    QAction *danger() const { return danger_; }

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;

private:
    QAction *danger_ = nullptr;
};

// One script: drag handle, pin badge, title and description; update time; the start pill; the
// menu button.
class PhrasesRow : public QWidget {
    Q_OBJECT
public:
    PhrasesRow(const WordItem &item, PhrasesTable *table);
    const WordItem &item() const { return item_; }
    QWidget *handle() const { return handle_; }

private:
    void openMenu();

    WordItem item_;
    PhrasesTable *table_;
    QWidget *handle_;
    QWidget *menuButton_;
};
