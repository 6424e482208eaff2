#pragma once

#include "core/async/future.h"
#include "core/utils/upload_busy_box.h"

#include <QObject>

#include <optional>

// The audio and video tool's state: the chosen file, the upload to the transcription service
// with its progress, and the job number the service answered.
class VideoScriptVm : public QObject {
    Q_OBJECT
public:
    // A running upload is stopped and its progress toast closed when the model goes away.
    explicit VideoScriptVm(QObject *parent = nullptr);

    const std::optional<QString> &path() const { return path_; }
    bool loading() const { return loading_; }
    const std::optional<QString> &fileNumber() const { return fileNumber_; }
    ProgressValue *progress() const { return upload_.progress(); }

    // Opens the file dialog; a file the tool does not take shows the refusal toast.
    void pickMedia();
    // Ignored while an upload runs: the card keeps showing the file being sent.
    void handleDropped(const QString &path);
    // Uploads the chosen file; yields its job number, or "" when nothing was uploaded (no
    // file, no address, a failure the user was told of).
    Future<QString> extract(const QString &uploadAddress);

Q_SIGNALS:
    void changed();

private:
    void _applyFile(const QString &path);
    void _setLoading(bool flag);
    void finish(const Result<QString> &uploaded, const Future<QString> &done);

    std::optional<QString> path_;
    bool loading_ = false;
    std::optional<QString> fileNumber_;
    UploadBusyBox upload_;
};
