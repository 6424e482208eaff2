// The import tools' file card: which drops it takes (only the first file, local regular files
// with a taken suffix in any case), the refusal toast, the highlight while dragging, taps
// while busy, and the chosen file's name by either separator.
#include "core/utils/toast_layer.h"
#include "widgets/file_drop_zone_card.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Lets the table below carry kinds by pointer. The macro has to stand at global scope, outside the
// unnamed namespace, and before the first column of this type.
Q_DECLARE_METATYPE(const FileDropZoneKind *)

namespace {
// Drops the urls on the card as the window system would deliver them; true when the card
// took the drop (the source learns whether its file was taken).
bool dropOn(FileDropZoneCard &card, const QList<QUrl> &urls) {
    // Must outlive both events, which only point to it.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = card.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &drop);
    // The answer is read from the drop alone; accepting the enter says only that the card is
    // willing to look at the urls.
    return drop.isAccepted();
}
} // namespace

// The folder and the host window are shared by all cases and prepared once in initTestCase. Each
// case makes its own card on the stack, which goes before its parent host_ does.
class TestFileDropZoneCard : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QWidget host_;

    // One byte is enough, as these cases judge a file by its name and kind. Using a name again
    // overwrites the file, so cases may share names.
    QString file(const QString &name) {
        const QString path = dir_.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write("x");
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        host_.resize(900, 700);
        ToastLayer::instance().setHost(&host_);
        // Its name ends like a taken file, so the suffix alone would let it through.
        QDir(dir_.path()).mkdir(QStringLiteral("folder.pdf"));
        // Not regular files: reading them would block or never end.
        QVERIFY(::mkfifo(QFile::encodeName(dir_.filePath(QStringLiteral("pipe.pdf"))), 0600) == 0);
        // The link carries a taken suffix but leads to a device, so the check has to look at what
        // the link points to.
        QVERIFY(
            QFile::link(QStringLiteral("/dev/zero"), dir_.filePath(QStringLiteral("zero.pdf"))));
    }
    // The toast layer is a single shared object, so a refusal toast would otherwise still be up in
    // the next row.
    void cleanup() { ToastLayer::instance().dismissAll(); }

    void drops_data() {
        QTest::addColumn<const FileDropZoneKind *>("kind");
        QTest::addColumn<QStringList>("names"); // files made in the folder, dropped in order
        QTest::addColumn<QString>("raw");       // or a url dropped as it is
        QTest::addColumn<int>("taken");         // index of the taken file, -1 refused
        const FileDropZoneKind *doc = &FileDropZoneKind::document();
        const FileDropZoneKind *image = &FileDropZoneKind::image();
        const FileDropZoneKind *media = &FileDropZoneKind::media();
        QTest::newRow("upper-case-suffix") << doc << QStringList{"REPORT.PDF"} << QString() << 0;
        QTest::newRow("markdown-refused") << doc << QStringList{"notes.md"} << QString() << -1;
        // The name consists of the suffix alone and still counts as having it.
        QTest::newRow("only-suffix") << doc << QStringList{".pdf"} << QString() << 0;
        QTest::newRow("first-of-three")
            << doc << QStringList{"a.docx", "b.pdf", "c.txt"} << QString() << 0;
        // The second file would be taken by itself; the refusal shows that the card does not
        // search the list for a usable one.
        QTest::newRow("first-refused-rest-ignored")
            << doc << QStringList{"a.md", "b.pdf"} << QString() << -1;
        // Quotes, line breaks and Chinese characters must come through the url and back unchanged,
        // as the signalled path is compared whole.
        QTest::newRow("quotes-cr-lf-cjk")
            << doc << QStringList{QStringLiteral("合同 \"终稿\"\r\n'v2'.docx")} << QString() << 0;
        QTest::newRow("web-address") << doc << QStringList{} << "http://x/a.pdf" << -1;
        QTest::newRow("folder-named-like-a-file")
            << doc << QStringList{} << QStringLiteral("folder.pdf") << -1;
        QTest::newRow("missing-file") << doc << QStringList{} << QStringLiteral("gone.pdf") << -1;
        QTest::newRow("named-pipe") << doc << QStringList{} << QStringLiteral("pipe.pdf") << -1;
        QTest::newRow("link-to-a-device")
            << doc << QStringList{} << QStringLiteral("zero.pdf") << -1;
        QTest::newRow("jpeg-upper") << image << QStringList{"photo.JPEG"} << QString() << 0;
        QTest::newRow("gif-refused") << image << QStringList{"photo.gif"} << QString() << -1;
        QTest::newRow("mkv-upper") << media << QStringList{"CLIP.MKV"} << QString() << 0;
        QTest::newRow("avi-refused") << media << QStringList{"clip.avi"} << QString() << -1;
    }
    void drops() {
        QFETCH(const FileDropZoneKind *, kind);
        QFETCH(QStringList, names);
        QFETCH(QString, raw);
        QFETCH(int, taken);
        QList<QUrl> urls;
        QStringList paths;
        for (const QString &name : names) {
            paths << file(name);
            urls << QUrl::fromLocalFile(paths.last());
        }
        if (!raw.isEmpty())
            urls << (raw.contains(u':') ? QUrl(raw) : QUrl::fromLocalFile(dir_.filePath(raw)));
        FileDropZoneCard card(*kind, &host_);
        // The card starts with a chosen file and not busy (the third field), so a taken drop here
        // replaces a file rather than filling an empty card.
        card.setState({std::optional(QStringLiteral("/old/earlier.pdf")), {}, false, true});
        QSignalSpy dropped(&card, &FileDropZoneCard::fileDropped);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        const bool accepted = dropOn(card, urls);
        // Dropping a.docx, b.pdf and c.txt gives taken 0: the drop is accepted and one signal
        // carries the path of a.docx. With -1 the drop is declined, no signal comes and one toast
        // shows the kind's own refusal text.
        QCOMPARE(accepted, taken >= 0);
        if (taken < 0) {
            QCOMPARE(dropped.count(), 0);
            QCOMPARE(toasts.count(), 1);
            QCOMPARE(toasts.first().first().toString(), kind->refusal);
        } else {
            QCOMPARE(dropped.count(), 1);
            QCOMPARE(dropped.first().first().toString(), paths.at(taken));
            QCOMPARE(toasts.count(), 0);
        }
        // Holds after a refusal as well: the drop ends the drag, and no leave event follows to
        // clear the highlight.
        QVERIFY(!card.isHighlighted());
    }

    void dragHighlightsUntilItLeaves() {
        FileDropZoneCard card(FileDropZoneKind::document(), &host_);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("a.pdf")))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&card, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(card.isHighlighted());
        // A drag that moves away ends with a leave and no drop, so this path has to clear the
        // highlight by itself.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&card, &leave);
        QVERIFY(!card.isHighlighted());
    }

    void busyCardIgnoresTapsDropsAndStart() {
        FileDropZoneCard card(FileDropZoneKind::document(), &host_);
        card.resize(600, 500);
        QSignalSpy picks(&card, &FileDropZoneCard::pickRequested);
        QSignalSpy dropped(&card, &FileDropZoneCard::fileDropped);
        QSignalSpy starts(&card, &FileDropZoneCard::startRequested);
        // The idle half comes first to prove that the click position and the button really trigger
        // something; otherwise the busy half could pass merely because the clicks hit nothing.
        card.setState({std::optional(file(QStringLiteral("a.pdf"))), {}, false, true});
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(picks.count(), 1);
        card.startButton()->click();
        QCOMPARE(starts.count(), 1);

        // Only the third field, busy, differs from the state above. The spies keep counting, so
        // unchanged totals of 1, 1 and 0 mean that the busy card sent nothing.
        card.setState({std::optional(file(QStringLiteral("a.pdf"))), {}, true, true});
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 100));
        card.startButton()->click();
        dropOn(card, {QUrl::fromLocalFile(file(QStringLiteral("b.pdf")))});
        QCOMPARE(picks.count(), 1);
        QCOMPARE(starts.count(), 1);
        QCOMPARE(dropped.count(), 0);
    }

    void startButtonOnlyWithAFile() {
        FileDropZoneCard card(FileDropZoneKind::image(), &host_);
        // The card is never shown here, so isVisible would be false in either state; isHidden
        // reads the button's own flag.
        QVERIFY(card.startButton()->isHidden());
        QCOMPARE(card.startButton()->text(), QStringLiteral("开始识别"));
        card.setState({std::optional(QStringLiteral("/a/b.png")), {}, false, true});
        QVERIFY(!card.startButton()->isHidden());
    }

    // These paths need not exist, as the name is taken from the text alone. Qt's file classes
    // treat a backslash as an ordinary character on Unix, so the Windows and mixed rows need both
    // separators handled: "C:/x\y/z\f.txt" ends after its last backslash.
    void fileNameByEitherSeparator_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows") << QStringLiteral("C:\\Users\\a\\合同.docx")
                                 << QStringLiteral("合同.docx");
        QTest::newRow("unix") << QStringLiteral("/home/a/report.pdf")
                              << QStringLiteral("report.pdf");
        QTest::newRow("mixed") << QStringLiteral("C:/x\\y/z\\f.txt") << QStringLiteral("f.txt");
        QTest::newRow("bare") << QStringLiteral("f.txt") << QStringLiteral("f.txt");
        // The lone ellipsis is not the full expected name but a mark that tells the test to look
        // for a cut one.
        QTest::newRow("long-name-cut")
            << QStringLiteral("/r/") + QString(300, u'录') + QStringLiteral(".mp3")
            << QStringLiteral("…");
    }
    // What the card paints, laid out in a tool's column: the whole name beside its icon, or a
    // long one cut at the end.
    void fileNameByEitherSeparator() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        // Both kinds run through the same paths, so the name must not depend on which files a card
        // takes.
        for (const FileDropZoneKind *kind :
             {&FileDropZoneKind::document(), &FileDropZoneKind::media()}) {
            FileDropZoneCard card(*kind, &host_);
            card.resize(980, 520);
            card.setState({std::optional(path), {}, false, true});
            card.show();
            // How much of the name fits depends on the laid-out width, so pending events and the
            // layout are settled before the name is read.
            QCoreApplication::sendPostedEvents();
            card.layout()->activate();
            // Ending in the ellipsis shows the cut, and more than 10 characters show that a useful
            // part of the name is left rather than the ellipsis alone.
            if (name == QStringLiteral("…"))
                QVERIFY2(card.shownFileName().endsWith(name) && card.shownFileName().size() > 10,
                         qPrintable(card.shownFileName()));
            else
                QCOMPARE(card.shownFileName(), name);
        }
    }
};

QTEST_MAIN(TestFileDropZoneCard)
#include "tst_file_drop_zone_card.moc"
