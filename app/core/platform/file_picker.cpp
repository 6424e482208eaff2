/*
 * Shows Qt's open-file dialog and delivers the choice through a future. openFile() returns without
 * waiting; the dialog's finished signal completes the future, or its destruction does if that
 * comes first. A picker given to setInstance() takes the dialog's place for callers of instance().
 */
#include "core/platform/file_picker.h"

#include "core/utils/toast_layer.h"

#include <QApplication>
#include <QFileDialog>

namespace {
FilePicker *installed = nullptr;
} // namespace

FilePicker &FilePicker::instance() {
    static PlatformFilePicker platform;
    return installed ? *installed : platform;
}

void FilePicker::setInstance(FilePicker *picker) {
    installed = picker;
}

QString PlatformFilePicker::nameFilter(const FileTypeGroup &group) {
    QStringList patterns;
    for (const QString &extension : group.extensions)
        patterns << QStringLiteral("*.") + extension;
    return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + u')';
}

Future<std::optional<QString>> PlatformFilePicker::openFile(const FileTypeGroup &group) {
    // The toast layer's host comes first and the active window second; with neither, the returned
    // future has already failed.
    QWidget *window = ToastLayer::instance().host();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        return Future<std::optional<QString>>::ready(
            fail(QStringLiteral("没有可依附的窗口, 无法打开文件对话框")));
    auto *dialog = new QFileDialog(window->window());
    dialog->setObjectName(QStringLiteral("openFileDialog"));
    // Deletion on close means destroyed also follows an ordinary finish, so both handlers below
    // can run for one dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(group));
    Future<std::optional<QString>> chosen;
    QObject::connect(dialog, &QDialog::finished, dialog, [chosen, dialog](int result) {
        const QStringList files = dialog->selectedFiles();
        // Cancelling is a successful result without a path, not an error.
        chosen.complete(result == QDialog::Accepted && !files.isEmpty()
                            ? std::optional(files.first())
                            : std::nullopt);
    });
    // Closed together with the window: nothing was chosen (a later completion is ignored).
    QObject::connect(dialog, &QObject::destroyed, qApp,
                     [chosen] { chosen.complete(std::optional<QString>()); });
    dialog->open();
    return chosen;
}
