// The stand-in's reading of an upload as it arrives: the same parts whatever the pieces the
// body comes in (a delimiter split across two of them included), each body counted whole but
// kept only in its first bytes, and a body that never closes or has no boundary.
#include "multipart_form_parser.h"

#include <QTest>

namespace {
const QByteArray kType = "multipart/form-data; boundary=XyZ";

QByteArray body(const QByteArray &file) {
    return "--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nfile\r\n"
           "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a%22b.mp3\"\r\n"
           "Content-Type: audio/mpeg\r\n\r\n" +
           file + "\r\n--XyZ--\r\n";
}
} // namespace

class TestMultipartStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void partsDoNotDependOnThePieces_data() {
        QTest::addColumn<int>("piece");
        QTest::newRow("byte-by-byte") << 1;
        QTest::newRow("seven") << 7;
        QTest::newRow("delimiter-sized") << 9;
        QTest::newRow("whole") << (1 << 20);
    }
    void partsDoNotDependOnThePieces() {
        QFETCH(int, piece);
        // File bytes that look like the start of a delimiter but are not one.
        const QByteArray file = QByteArray("\r\n--XyQ\r\n-") + QByteArray(300, 'z') + "\r\n--X";
        const QByteArray all = body(file);
        MultipartStreamReader reader(kType, 100);
        for (qsizetype at = 0; at < all.size(); at += piece)
            reader.feed(all.mid(at, piece));
        QVERIFY(reader.finished());
        QCOMPARE(reader.parts().size(), 2);
        QCOMPARE(reader.parts()[0].field.name, QStringLiteral("name"));
        QCOMPARE(reader.parts()[0].field.body, QByteArray("file"));
        const MultipartStreamReader::Part &upload = reader.parts()[1];
        QVERIFY(upload.field.isFile);
        QCOMPARE(upload.field.fileName, QStringLiteral("a\"b.mp3"));
        QCOMPARE(upload.size, file.size());
        QCOMPARE(upload.field.body, file.left(100));
    }

    void unfinishedOrUnboundedBodies() {
        MultipartStreamReader open(kType, 100);
        open.feed(body("abc").chopped(9));
        QVERIFY(!open.finished() && !open.failed());
        MultipartStreamReader noBoundary("multipart/form-data", 100);
        noBoundary.feed(body("abc"));
        QVERIFY(noBoundary.failed());
        MultipartStreamReader garbled(kType, 100);
        garbled.feed("--XyZ garbage");
        QVERIFY(garbled.failed());
    }
};

QTEST_MAIN(TestMultipartStream)
#include "tst_multipart_stream.moc"
