#pragma once

#include "core/platform/file_picker.h"

// Stands in for the user at the open-file dialog: installed for its lifetime, it answers
// every request with the prepared choice (a path, none for a cancel, or a failure) and keeps
// the file-type groups it was asked for.
class ChosenFilePicker : public FilePicker {
public:
    ChosenFilePicker() { FilePicker::setInstance(this); }
    ~ChosenFilePicker() override { FilePicker::setInstance(nullptr); }

    void choose(const QString &path) { next_ = std::optional(path); }
    void cancel() { next_ = std::optional<QString>(); }
    void failWith(const QString &error) { next_ = Result<std::optional<QString>>::failure(error); }

    Future<std::optional<QString>> openFile(const FileTypeGroup &group) override {
        asked.append(group);
        return Future<std::optional<QString>>::ready(next_);
    }

    QList<FileTypeGroup> asked;

private:
    Result<std::optional<QString>> next_ = std::optional<QString>();
};
