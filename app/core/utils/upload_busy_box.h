#pragma once

#include "core/api/http_types.h"
#include "core/utils/loading.h"

#include <QObject>
#include <QString>

#include <optional>

class ProgressValue;

// The running upload of an import tool with its busy box showing the percentage sent. Ending
// it closes only that box, so an error toast shown meanwhile stays; going away with the upload
// still running cancels it, and nothing of it arrives afterwards.
class UploadBusyBox {
public:
    // The progress belongs to the owner.
    explicit UploadBusyBox(QObject *owner);
    ~UploadBusyBox();
    UploadBusyBox(const UploadBusyBox &) = delete;
    UploadBusyBox &operator=(const UploadBusyBox &) = delete;

    ProgressValue *progress() const { return progress_; }
    // Shows the box at 0 percent; the token cancels the request, the callback feeds the box.
    HttpCancelToken begin(const QString &title);
    SendProgress onSent() const;
    void end();

private:
    ProgressValue *progress_;
    LoadingHandle box_;
    std::optional<HttpCancelToken> upload_;
};
