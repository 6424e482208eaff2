#pragma once

#include "models/model_folder.h"

#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

// The bar above the script table, on a white card: the folder button with its menu on the left;
// refresh and "+ 新建台词" on the right.
class PhrasesFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit PhrasesFilterBar(QWidget *parent = nullptr);

    void setState(const QList<ModelFolder> &folders, const std::optional<ModelFolder> &selected,
                  bool loading);
    QToolButton *folderButton() const { return folderButton_; }
    QToolButton *refreshButton() const { return refresh_; }
    QPushButton *newButton() const { return new_; }

Q_SIGNALS:
    void folderChosen(const ModelFolder &folder);
    void refreshRequested();
    void newRequested();

private:
    void openFolderMenu();

    QList<ModelFolder> folders_;
    std::optional<ModelFolder> selected_;
    QToolButton *folderButton_;
    QToolButton *refresh_;
    QPushButton *new_;
};

// Under the table, centred: "共 N 条台词" and a page-number paginator with previous and next.
class PhrasesPagination : public QWidget {
    Q_OBJECT
public:
    explicit PhrasesPagination(QWidget *parent = nullptr);

    // pages >= 1; current counts from 0.
    void setState(qint64 total, int pages, int current, bool loading);
    QString totalText() const;
    // The page numbers shown, 0 standing for a gap ("…").
    QList<int> shownPages() const { return shown_; }

Q_SIGNALS:
    // A page index counted from 0.
    void pageChosen(int index);

private:
    void render();

    qint64 total_ = 0;
    int pages_ = 1;
    int current_ = 0;
    bool loading_ = false;
    QList<int> shown_;
    QLabel *total_label_;
    QHBoxLayout *numbers_;
};
