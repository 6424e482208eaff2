#pragma once

#include <QWidget>

class FileDropZoneCard;
class VideoScriptVm;

// The tool's screen: the heading, its line and the media file card; the start flow uploads
// the chosen file and opens the edit dialog on the job, then the script list.
class VideoScriptView : public QWidget {
    Q_OBJECT
public:
    // Reads the upload address from the server settings now, once.
    VideoScriptView(VideoScriptVm *vm, QWidget *parent = nullptr);

    FileDropZoneCard *card() const { return card_; }

private:
    void render();
    void start();
    QString serverUploadAddress() const;

    VideoScriptVm *vm_;
    QString uploadAddress_;
    FileDropZoneCard *card_;
};
