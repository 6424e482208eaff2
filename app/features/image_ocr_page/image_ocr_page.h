#pragma once

#include <QWidget>

class ImageOcrVm;

// The image tool, "/image-ocr": the text printed in a JPG or PNG picture turned into a new
// script.
class ImageOcrPage : public QWidget {
    Q_OBJECT
public:
    explicit ImageOcrPage(QWidget *parent = nullptr);

    ImageOcrVm *viewModel() const { return vm_; }

private:
    ImageOcrVm *vm_;
};
