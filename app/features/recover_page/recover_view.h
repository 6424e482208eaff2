#pragma once

#include <QWidget>

class ComponentEmptyPage;
class PaginationBar;
class QStackedWidget;
class QVBoxLayout;
class RecoverVm;
class SmallSpinner;
struct WordItem;

// The recycle bin as the user sees it: the heading, then a white card with the column
// headers, the rows (or a spinner, or the empty text) and the page bar.
class RecoverView : public QWidget {
    Q_OBJECT
public:
    explicit RecoverView(RecoverVm *vm, QWidget *parent = nullptr);

private:
    void render();
    QWidget *buildRow(const WordItem &script);
    void confirmRestore(const WordItem &script, QWidget *row);
    void confirmDestroy(const WordItem &script, QWidget *row);

    RecoverVm *vm_;
    QStackedWidget *body_;
    SmallSpinner *spinner_;
    QWidget *rows_;
    QVBoxLayout *rowsLayout_;
    ComponentEmptyPage *empty_;
    PaginationBar *pages_;
};
