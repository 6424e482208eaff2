#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// One centred row under a paged list: "第 2 / 5 页" and the previous and next buttons. The bar
// keeps no page of its own: the owner sets the state and answers onPageChanged with a fetch.
class PaginationBar : public QWidget {
    Q_OBJECT
public:
    explicit PaginationBar(QWidget *parent = nullptr);

    // page counts from 1; loading disables both buttons while a page is fetched.
    void setState(int page, int totalPages, bool loading);

    int page() const { return page_; }
    int totalPages() const { return totalPages_; }
    bool loading() const { return loading_; }

Q_SIGNALS:
    // The page the user asked for (page - 1 or page + 1).
    void onPageChanged(int page);

private:
    void render();

    int page_ = 1;
    int totalPages_ = 1;
    bool loading_ = false;
    QLabel *label_;
    QToolButton *previous_;
    QToolButton *next_;
};
