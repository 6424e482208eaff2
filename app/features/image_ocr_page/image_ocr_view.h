#pragma once

#include <QWidget>

class FileDropZoneCard;
class ImageOcrVm;

// The image tool as the user sees it: the heading, its line and the picture card; the start
// flow opens the recognised text in the edit dialog and then goes to the script list.
class ImageOcrView : public QWidget {
    Q_OBJECT
public:
    explicit ImageOcrView(ImageOcrVm *vm, QWidget *parent = nullptr);

private:
    void render();
    void start();

    ImageOcrVm *vm_;
    FileDropZoneCard *card_;
};
