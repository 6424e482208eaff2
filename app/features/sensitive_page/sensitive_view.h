#pragma once

#include <QWidget>

class FlowLayout;
class LengthLimitedTextEdit;
class QLabel;
class QPushButton;
class SensitiveHighlighter;
class SensitiveVm;

// The check as the user sees it: the editor card (the field with its marks and the clear,
// copy and add buttons) beside the panel (the check card and the summary of hit words).
class SensitiveView : public QWidget {
    Q_OBJECT
public:
    explicit SensitiveView(SensitiveVm *vm, QWidget *parent = nullptr);

private:
    QWidget *buildEditorCard();
    QWidget *buildPanel();
    void render();
    void renderSummary();
    void clearText();
    void copyText();
    void addToScripts();

    SensitiveVm *vm_;
    LengthLimitedTextEdit *field_ = nullptr;
    SensitiveHighlighter *highlighter_ = nullptr;
    QPushButton *clear_ = nullptr;
    QPushButton *copy_ = nullptr;
    QPushButton *add_ = nullptr;
    QPushButton *detect_ = nullptr;
    QWidget *summary_ = nullptr;
    QLabel *summaryTitle_ = nullptr;
    FlowLayout *chips_ = nullptr;
    QStringList shownHits_;
};
