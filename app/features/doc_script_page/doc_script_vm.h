#pragma once

#include "core/async/future.h"
#include "core/utils/upload_busy_box.h"

#include <QObject>
#include <QString>

#include <optional>

// The document tool's state: the chosen file, the text of the last extraction and whether one
// is on its way. An upload still running when the tool goes away is cancelled, and nothing of
// it arrives afterwards.
class DocScriptVm : public QObject {
    Q_OBJECT
public:
    explicit DocScriptVm(QObject *parent = nullptr);

    const std::optional<QString> &path() const { return path_; }
    const QString &text() const { return text_; }
    bool loading() const { return loading_; }
    // The upload's progress in percent while the busy box shows it.
    ProgressValue *progress() const { return upload_.progress(); }

    // Asks for a document with the platform's dialog; a file the tool does not take is
    // refused (refused()), a failed dialog is logged.
    Future<Unit> pickDocument();
    void handleDropped(const QString &path);
    // Uploads the chosen file and yields the text that came back ("" without a file, at once);
    // a failed upload fails with the service's error and keeps the earlier text.
    Future<QString> extract();

Q_SIGNALS:
    void changed();
    void refused(const QString &message);

private:
    void _applyFile(const QString &path);
    void _setLoading(bool loading);

    std::optional<QString> path_;
    QString text_;
    bool loading_ = false;
    UploadBusyBox upload_;
};
