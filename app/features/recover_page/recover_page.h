#pragma once

#include <QWidget>

class RecoverVm;

// The recycle bin, "/recover": the user's deleted scripts, ten to a page, each to restore or
// destroy for good after a confirmation.
class RecoverPage : public QWidget {
    Q_OBJECT
public:
    explicit RecoverPage(QWidget *parent = nullptr);

    RecoverVm *viewModel() const { return vm_; }

private:
    RecoverVm *vm_;
};
