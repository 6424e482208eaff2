#pragma once

#include <QWidget>

class DocScriptVm;
class FileDropZoneCard;

// The document tool as the user sees it: the heading, its line and the file card; the start
// flow opens the extracted text in the edit dialog and then goes to the script list.
class DocScriptView : public QWidget {
    Q_OBJECT
public:
    explicit DocScriptView(DocScriptVm *vm, QWidget *parent = nullptr);

private:
    void render();
    void start();

    DocScriptVm *vm_;
    FileDropZoneCard *card_;
};
