#pragma once

#include <QWidget>

class OfficialSpeechVm;

// "/official-speeches/:cate": the ready-made speeches of one category, searchable, each to
// start on the board or to save as one of the user's own scripts.
class OfficialSpeechPage : public QWidget {
    Q_OBJECT
public:
    explicit OfficialSpeechPage(const QString &category, QWidget *parent = nullptr);

    OfficialSpeechVm *viewModel() const { return vm_; }

private:
    OfficialSpeechVm *vm_;
};
