/*
 * Ties one upload's cancel token, percentage and busy box together: begin sets up all three, the
 * onSent callback moves the percentage, and end drops the token so that the destructor no longer
 * cancels.
 */
#include "core/utils/upload_busy_box.h"

#include "core/utils/progress_value.h"

#include <QPointer>

UploadBusyBox::UploadBusyBox(QObject *owner)
    : progress_(new ProgressValue(0, owner)) {}

UploadBusyBox::~UploadBusyBox() {
    if (upload_)
        upload_->cancel();
    Loading::hide(box_);
}

HttpCancelToken UploadBusyBox::begin(const QString &title) {
    progress_->setValue(0);
    box_ = Loading::show(title, progress_);
    upload_ = HttpCancelToken();
    return *upload_;
}

SendProgress UploadBusyBox::onSent() const {
    // The request may still hold this callback after the progress object is gone, hence the
    // guarded pointer.
    return [progress = QPointer<ProgressValue>(progress_)](qint64 sent, qint64 total) {
        const std::optional<int> percent = ProgressValue::percentOf(sent, total);
        if (progress && percent)
            progress->setValue(*percent);
    };
}

void UploadBusyBox::end() {
    upload_.reset();
    Loading::hide(box_);
}
