#pragma once

#include "core/async/future.h"
#include "core/utils/upload_busy_box.h"
#include "models/model_xf_ocr.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

// The image tool's state: the chosen picture (and its preview), the text of the last
// recognition and whether one is on its way. A recognition still running when the tool goes
// away is cancelled, and nothing of it arrives afterwards.
class ImageOcrVm : public QObject {
    Q_OBJECT
public:
    // The preview is read no larger than this (twice the card's box, for sharp high-density
    // screens); the card scales it down to fit.
    static constexpr QSize previewFit{1960, 840};

    explicit ImageOcrVm(QObject *parent = nullptr);

    const std::optional<QString> &path() const { return path_; }
    const QImage &preview() const { return preview_; }
    const QString &text() const { return text_; }
    bool loading() const { return loading_; }
    ProgressValue *progress() const { return upload_.progress(); }

    // Asks for a picture with the platform's dialog; one the tool does not take, or cannot
    // read, is refused (refused()), a failed dialog is logged.
    Future<Unit> pickImage();
    void handleDropped(const QString &path);
    // Recognises the chosen picture and yields its text ("" without a picture, at once); a
    // failed upload or a failure of the service fails with its error and keeps the earlier
    // text.
    Future<QString> ocr();

    // The text of a reply: the word units of each line of the first page, a line break after
    // every line. No pages or lines give ""; an empty page list or a unit without content fail.
    static Result<QString> textOf(const ModelXfOcr &reply);

Q_SIGNALS:
    void changed();
    void refused(const QString &message);

private:
    void _applyFile(const QString &path);
    void _setLoading(bool loading);

    std::optional<QString> path_;
    QImage preview_;
    QString text_;
    bool loading_ = false;
    UploadBusyBox upload_;
};
