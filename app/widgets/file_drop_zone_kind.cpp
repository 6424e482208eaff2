/*
 * Defines the three kinds of file card and the rule for which files each one takes. Each kind is a
 * constant built on the first call of its function and shared by later callers. A dropped file
 * reaches accepts through acceptedDrop and a picked one through pick, so both ways in obey the
 * same test of name and file type.
 */
#include "widgets/file_drop_zone_kind.h"

#include "core/utils/log_utils.h"

#include <QFileInfo>

// The suffixes carry a dot because accepts compares them with the end of the name, while the
// picker group lists bare extensions. The two lists are written separately and must name the same
// types: an extension only in the picker group would be offered in the dialog and then refused.
const FileDropZoneKind &FileDropZoneKind::document() {
    static const FileDropZoneKind kind{Icon::letterW,
                                       QStringLiteral("支持：Word、Pdf、Txt格式"),
                                       QStringLiteral("将文档拖拽至此处，或点击此区域选择文件"),
                                       ChosenView::fileName,
                                       {QStringLiteral(".pdf"), QStringLiteral(".doc"),
                                        QStringLiteral(".txt"), QStringLiteral(".docx")},
                                       QStringLiteral("仅支持Word、Pdf、Txt 文档"),
                                       QStringLiteral("开始提取"),
                                       {QStringLiteral("documents"),
                                        {QStringLiteral("pdf"), QStringLiteral("doc"),
                                         QStringLiteral("docx"), QStringLiteral("txt")}}};
    return kind;
}

const FileDropZoneKind &FileDropZoneKind::image() {
    static const FileDropZoneKind kind{
        Icon::picture,
        QStringLiteral("支持：JPG、PNG等格式"),
        QStringLiteral("将图片文件拖拽至此处，或点击此区域选择文件"),
        ChosenView::imagePreview,
        {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png")},
        QStringLiteral("仅支持 JPG/PNG 图片"),
        QStringLiteral("开始识别"),
        {QStringLiteral("images"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    return kind;
}

const FileDropZoneKind &FileDropZoneKind::media() {
    static const QStringList extensions{QStringLiteral("mp3"),  QStringLiteral("wav"),
                                        QStringLiteral("m4a"),  QStringLiteral("aac"),
                                        QStringLiteral("flac"), QStringLiteral("mp4"),
                                        QStringLiteral("mov"),  QStringLiteral("mkv")};
    // Derives the suffixes from the list the picker gets, "mp3" becoming ".mp3", so the two cannot
    // drift apart. The list has to be declared first, since the lambda reads it while this
    // constant is being built.
    static const FileDropZoneKind kind = [] {
        QStringList suffixes;
        for (const QString &extension : extensions)
            suffixes << u'.' + extension;
        return FileDropZoneKind{Icon::filmReel,
                                QStringLiteral("支持：音频/视频常见格式"),
                                QStringLiteral("将文件拖拽至此处，或点击此区域选择文件"),
                                ChosenView::mediaFileName,
                                suffixes,
                                QStringLiteral("仅支持常见音/视频格式"),
                                QStringLiteral("开始提取"),
                                {QStringLiteral("media"), extensions}};
    }();
    return kind;
}

// "/a/Report.PDF" is compared as "report.pdf" and passes for ".pdf"; a file named "mypdf" does
// not, as the dot is part of the suffix. The disk is asked only when the name fits, and a folder
// called "x.pdf" or a missing file fails there.
bool FileDropZoneKind::accepts(const QString &path) const {
    const QString name = fileNameOf(path).toLower();
    const bool suffixTaken =
        std::any_of(suffixes.begin(), suffixes.end(),
                    [&](const QString &suffix) { return name.endsWith(suffix); });
    return suffixTaken && QFileInfo(path).isFile();
}

std::optional<QString> FileDropZoneKind::acceptedDrop(const QList<QUrl> &urls) const {
    // A first entry that is not a local file refuses the whole drop, even when a later one would
    // do.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    return accepts(path) ? std::optional(path) : std::nullopt;
}

QString FileDropZoneKind::fileNameOf(const QString &path) {
    // A missing separator gives -1, so the larger index is the last separator of either sort. In
    // "C:\docs\a.txt" that is 7 and the name starts at 8; a bare "a.txt" gives -1 and is kept
    // whole.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

Future<Unit> FileDropZoneKind::pick(QObject *context, const QString &failureLog,
                                    const std::function<void()> &refused,
                                    const std::function<void(const QString &path)> &accepted,
                                    const QString &where) const {
    Future<Unit> done;
    FilePicker::instance()
        .openFile(pickerGroup)
        .then(context, [kind = *this, failureLog, refused, accepted, where,
                        done](const Result<std::optional<QString>> &chosen) {
            // The error case comes first, since the value is read only from a successful result. A
            // cancel is a success without a path and matches no branch.
            if (!chosen.ok())
                LogUtils::e(failureLog + chosen.error() + where);
            else if (chosen.value() && !kind.accepts(*chosen.value()))
                refused();
            else if (chosen.value())
                accepted(*chosen.value());
            // Runs after refused or accepted has returned, so whoever waits on the future finds
            // their work already done. It is also the only place that completes it.
            done.complete(Unit{});
        });
    return done;
}
