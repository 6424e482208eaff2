#pragma once

#include "models/word_item.h"

#include <QWidget>

class PhrasesFilterBar;
class PhrasesPagination;
class PhrasesTable;
class PhrasesVm;
enum class PhrasesMoreAction;

// The script list at "/phrases": the folder filter, the table of one page of scripts and the
// pager. Builds its own view model, which lives as long as the page.
class PhrasesPage : public QWidget {
    Q_OBJECT
public:
    explicit PhrasesPage(QWidget *parent = nullptr);

    PhrasesVm *vm() const { return vm_; }
    PhrasesTable *table() const { return table_; }
    PhrasesFilterBar *filterBar() const { return filterBar_; }
    PhrasesPagination *pagination() const { return pagination_; }

private:
    void render();
    void createScript();
    void startScript(const WordItem &row);
    void runAction(const WordItem &row, PhrasesMoreAction action);

    PhrasesVm *vm_;
    PhrasesFilterBar *filterBar_;
    PhrasesTable *table_;
    PhrasesPagination *pagination_;
};
