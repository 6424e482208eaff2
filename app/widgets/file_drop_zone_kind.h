#pragma once

#include "core/platform/file_picker.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// What differs between the file cards of the import tools: the empty card's icon and texts,
// how a chosen file shows, which files are taken, the refusal toast and the start button.
// No widget in here: the tools' models use the same rule for what they accept.
struct FileDropZoneKind {
    enum class Icon { letterW, picture, filmReel };
    enum class ChosenView { fileName, imagePreview, mediaFileName };

    Icon icon;
    QString boldLine;
    QString hint;
    ChosenView chosenView;
    QStringList suffixes; // lower case, with the dot: ".pdf"
    QString refusal;
    QString startText;
    FileTypeGroup pickerGroup; // what the open-file dialog offers

    static const FileDropZoneKind &document();
    static const FileDropZoneKind &image();
    static const FileDropZoneKind &media();

    // True for an existing local regular file whose name, lower-cased, ends with a suffix.
    bool accepts(const QString &path) const;
    // The first of dropped files, if it is taken; later ones never count.
    std::optional<QString> acceptedDrop(const QList<QUrl> &urls) const;

    // Asks for a file of this kind with the program's picker, as every tool does: a failed
    // dialog is logged (the log text, the error, then where), a file the kind does not take goes
    // to refused, a taken one to accepted, a cancel to neither. Completes once it was answered;
    // nothing runs once the context is gone.
    Future<Unit> pick(QObject *context, const QString &failureLog,
                      const std::function<void()> &refused,
                      const std::function<void(const QString &path)> &accepted,
                      const QString &where = {}) const;

    // The last component of a path, whichever of "\" and "/" separates it.
    static QString fileNameOf(const QString &path);
};
