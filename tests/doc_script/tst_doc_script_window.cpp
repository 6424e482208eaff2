// The document tool in the real program against the stand-in: a PDF made by the office suite
// chosen through the platform's file dialog or dragged onto the card, extracted, opened in the edit
// dialog with its text and saved, and the script list shown after the dialog closed; then a picture
// named .pdf, whose error from the service the user sees while the tool stays as it was.
#include "import_tool_run.h"
#include "office_documents.h"
#include "test_support.h"

#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {
using namespace ScreenPixels;

constexpr QRgb kAccent = ImportToolRun::accent;

// A window of the test's own that drags a file, as a file manager does: pressed through
// xdotool, it starts a real drag, which the pointer then carries to the target and drops there.
class DragSource : public QWidget {
public:
    explicit DragSource(const QUrl &file)
        : file_(file) {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(1700, 900, 160, 120);
    }
    // Drags from this window to the screen point; true once the drop was taken.
    bool dragTo(const QPoint &target) {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        const QPoint from = geometry().center();
        // The pointer moves on while the drag runs its own event loop.
        QStringList moves;
        for (int step = 1; step <= 12; ++step) {
            const QPoint at = from + (target - from) * step / 12;
            moves << QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
        }
        QTimer steps;
        steps.setInterval(60);
        connect(&steps, &QTimer::timeout, this, [&] {
            if (moves.isEmpty()) {
                steps.stop();
                ProgramRun::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
                return;
            }
            ProgramRun::xdotool(QStringList{QStringLiteral("mousemove")} +
                                moves.takeFirst().split(u' '));
        });
        ProgramRun::xdotool(
            {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        ProgramRun::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        steps.start();
        return QTest::qWaitFor([this] { return result_ != Qt::IgnoreAction; }, 15000);
    }

protected:
    void mousePressEvent(QMouseEvent *) override {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls({file_});
        drag->setMimeData(data);
        result_ = drag->exec(Qt::CopyAction);
    }

private:
    QUrl file_;
    Qt::DropAction result_ = Qt::IgnoreAction;
};

struct DocTool : ImportToolRun {
    StandinProcess standin;
    QString token;
    qsizetype scriptsBefore = 0;

    bool start() {
        if (!standin.started())
            return false;
        token = standin.signIn(QStringLiteral("doc-test"));
        if (!open(standin.port(), ProgramRun::Start{token, QStringLiteral("/doc-script")}))
            return false;
        scriptsBefore = scripts().size();
        return true;
    }
    // The card's box: the middle of the content right of the sidebar.
    QPoint box() const { return QPoint((frame.width() + 260) / 2, 300); }
    bool choose(const QString &path) const { return ImportToolRun::choose(box(), path); }
    QJsonArray scripts() const { return standin.scripts(token); }
    QString contentOf(const QString &title) const { return standin.scriptContent(token, title); }
};
} // namespace

class TestDocScriptWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir files_;
    QString pdf_;

private Q_SLOTS:
    void initTestCase() {
        if (OfficeDocuments::soffice().isEmpty())
            QSKIP("soffice is missing (libreoffice-writer-nogui): run tools/install-deps.sh");
        const QStringList made = OfficeDocuments(files_.path())
                                     .fromHtml(QStringLiteral("speech"),
                                               QStringLiteral("<p>大家好，欢迎来到直播间</p>"
                                                              "<p>今天的福利是红包</p>"),
                                               {QStringLiteral("pdf")});
        QCOMPARE(made.size(), 1);
        pdf_ = made.first();
    }

    void pdfOpensInTheEditDialogThenTheList_data() {
        QTest::addColumn<bool>("dragged");
        QTest::newRow("picked") << false;
        QTest::newRow("dropped") << true;
    }
    void pdfOpensInTheEditDialogThenTheList() {
        QFETCH(bool, dragged);
        DocTool tool;
        QVERIFY(tool.start());
        // The empty card: the W in its accent circle, no start button yet.
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), tool.contentArea(), kAccent, 16) > 1000, 15000);
        QVERIFY(ImportToolRun::accentCentre(tool.shot(), tool.belowBox()).isNull());
        // The source stays until the card shows the file: the program reads the dragged file's
        // address from it after the drop.
        DragSource source(QUrl::fromLocalFile(pdf_));
        if (dragged)
            QVERIFY(source.dragTo(tool.frame.topLeft() + tool.box()));
        else
            QVERIFY(tool.choose(pdf_));
        const QPoint start = tool.startButton();
        QVERIFY(!start.isNull());
        tool.program->click(tool.window, start);
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(tool.shot()), 20000);
        QVERIFY(tool.saveEditDialog(15000));
        QTRY_VERIFY_WITH_TIMEOUT(tool.contentOf(QStringLiteral("speech.pdf"))
                                     .contains(QStringLiteral("今天的福利是红包")),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ImportToolRun::scriptListShown(tool.shot()), 10000);
    }

    void aPictureNamedPdfShowsTheServicesError() {
        const QString scan = files_.filePath(QStringLiteral("scan.pdf"));
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(scan, "PNG"));
        DocTool tool;
        QVERIFY(tool.start());
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), tool.contentArea(), kAccent, 16) > 1000, 15000);
        QVERIFY(tool.choose(scan));
        const QPoint start = tool.startButton();
        QVERIFY(!start.isNull());
        tool.program->click(tool.window, start);
        // The service's error toast, a dark box in the middle; no dialog opens behind it.
        const QRect middle(tool.contentArea().center() - QPoint(150, 60), QSize(300, 120));
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), middle, 0x222222, 30) > 1500, 20000);
        QVERIFY(!dimmed(tool.shot()));
        QVERIFY(tool.scripts().size() == tool.scriptsBefore);
    }
};

QTEST_MAIN(TestDocScriptWindow)
#include "tst_doc_script_window.moc"
