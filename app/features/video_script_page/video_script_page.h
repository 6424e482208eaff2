#pragma once

#include <QWidget>

class VideoScriptVm;
class VideoScriptView;

// The audio and video tool, "/video-script": a recording is uploaded to the transcription
// service and its transcript awaited in the script edit dialog.
class VideoScriptPage : public QWidget {
    Q_OBJECT
public:
    explicit VideoScriptPage(QWidget *parent = nullptr);

    VideoScriptVm *viewModel() const { return vm_; }
    VideoScriptView *view() const { return view_; }

private:
    VideoScriptVm *vm_;
    VideoScriptView *view_;
};
