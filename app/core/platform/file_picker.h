#pragma once

#include "core/async/future.h"

#include <QString>
#include <QStringList>

#include <optional>

// One group of file types an open-file dialog offers, such as "documents" with pdf and docx.
struct FileTypeGroup {
    QString label;
    QStringList extensions; // without the dot: "pdf"
};

// Opens one file chosen by the user. The program's picker is the platform's open-file dialog;
// tests install their own, which yields the files they chose.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // The chosen file's full path, none when the user cancelled; a failure of the dialog
    // itself is an error.
    virtual Future<std::optional<QString>> openFile(const FileTypeGroup &group) = 0;

    static FilePicker &instance();
    // Installs a picker for the whole program (not owned); nullptr returns to the platform's.
    static void setInstance(FilePicker *picker);
};

// The platform's open-file dialog over the program's window, shown without blocking.
class PlatformFilePicker : public FilePicker {
public:
    Future<std::optional<QString>> openFile(const FileTypeGroup &group) override;

    // The dialog's name filter of a group: "documents (*.pdf *.docx)".
    static QString nameFilter(const FileTypeGroup &group);
};
