#pragma once

#include <QWidget>

class SensitiveVm;

// The sensitive-word check, "/sensitive": a text typed or pasted on the left, checked by the
// service from the panel on the right, its hit words marked in the text and listed as chips.
class SensitivePage : public QWidget {
    Q_OBJECT
public:
    explicit SensitivePage(QWidget *parent = nullptr);

    SensitiveVm *viewModel() const { return vm_; }

private:
    SensitiveVm *vm_;
};
