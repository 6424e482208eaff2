#pragma once

#include <QWidget>

class DocScriptVm;

// The document tool, "/doc-script": a Word, PDF or text file turned into a new script.
class DocScriptPage : public QWidget {
    Q_OBJECT
public:
    explicit DocScriptPage(QWidget *parent = nullptr);

    DocScriptVm *viewModel() const { return vm_; }

private:
    DocScriptVm *vm_;
};
