#pragma once

#include <QWidget>

class OfficialSpeechVm;
class PaginationBar;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class SmallSpinner;
struct LiveWordItem;

// The speeches as the user sees them: the top bar with the title and the search, the table
// with its header, rows and page bar.
class OfficialSpeechView : public QWidget {
    Q_OBJECT
public:
    explicit OfficialSpeechView(OfficialSpeechVm *vm, QWidget *parent = nullptr);

private:
    QWidget *buildTopBar();
    QWidget *buildTable();
    QWidget *buildRow(const LiveWordItem &speech);
    void render();
    void start(qint64 id);
    void saveToMyScripts(qint64 id);

    OfficialSpeechVm *vm_;
    QLineEdit *searchField_ = nullptr;
    QStackedWidget *body_ = nullptr;
    SmallSpinner *spinner_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    PaginationBar *pages_ = nullptr;
};
