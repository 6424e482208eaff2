// Reads a 1 MB manuscript into its board form and writes its document back, and prints the
// times. Not a test: run build/bench/norva_bench_manuscript by hand.
#include "features/phrases_page/manuscript/manuscript_rich_text_codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Measured in UTF-8 bytes. It is a lower limit: the text ends with the line that reaches it, so it
// can be slightly longer.
constexpr qsizetype targetBytes = 1024 * 1024;
// Odd, so the middle of the sorted times is a real median: 7 / 2 = 3, the fourth of seven.
constexpr int rounds = 7;

// A script as users write them: Chinese prose with some Latin text and emoji, a heading now and
// then, and styled runs in about one line out of three.
QString makeManuscript() {
    // The fixed seed makes the same manuscript on each run, so times from different runs can be
    // compared.
    QRandomGenerator random(42);
    static const QStringList words = {"今天",   "我们", "来聊一聊", "直播",   "带货",
                                      "的技巧", "，",   "。",       "大家好", "欢迎来到",
                                      "直播间", "😀",    "OK",       " ",      "123"};
    static const QStringList opens = {"<b>",
                                      "<i>",
                                      "<u>",
                                      "<u color=\"#FF0000\">",
                                      "<fc color=\"#0086FF\">",
                                      "<mark color=\"#FBFC7F\">"};
    // Runs parallel to the list of opening tags: the same index must close what it opens. The </u>
    // stands twice because plain and coloured underline share it.
    static const QStringList closes = {"</b>", "</i>", "</u>", "</u>", "</fc>", "</mark>"};
    QString text;
    qsizetype bytes = 0;
    // Keeps a running byte count, so only the new line is converted to UTF-8 and not the whole
    // text each time round.
    while (bytes < targetBytes) {
        QString line;
        const int length = random.bounded(10, 60);
        for (int i = 0; i < length; ++i) {
            QString word = words[random.bounded(int(words.size()))];
            // Each word has a chance of one in eight to be wrapped in a style of its own, so
            // styles are not nested in one another here.
            if (random.bounded(8) == 0) {
                const int style = random.bounded(int(opens.size()));
                word = opens[style] + word + closes[style];
            }
            line += word;
        }
        // About one line in twelve becomes a heading, of level 1 to 3 since the upper bound is
        // left out. The first arg() fills both level places, the second puts in the line.
        if (random.bounded(12) == 0)
            line = QStringLiteral("<h%1>%2</h%1>").arg(random.bounded(1, 4)).arg(line);
        if (!text.isEmpty()) {
            text += u'\n';
            ++bytes;
        }
        text += line;
        bytes += line.toUtf8().size();
    }
    return text;
}

// The work runs in full on each round, and whatever it assigns stays behind from the last one.
// main() relies on this to use the results afterwards.
double medianMs(const std::function<void()> &work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString manuscript = makeManuscript();

    BoardRichContent board;
    const double boardMs =
        medianMs([&] { board = ManuscriptRichTextCodec::decodeToBoardChunks(manuscript); });
    EditorDocument document;
    const double readMs =
        medianMs([&] { document = ManuscriptRichTextCodec::decodeToDocument(manuscript); });
    QString written;
    // Takes the document left by the last reading round, so reading has to be measured first.
    const double writeMs =
        medianMs([&] { written = ManuscriptRichTextCodec::encodeFromDocument(document); });

    std::printf("input: %lld bytes UTF-8, %lld UTF-16 units, %lld lines\n",
                static_cast<long long>(manuscript.toUtf8().size()),
                static_cast<long long>(manuscript.size()),
                static_cast<long long>(manuscript.count(u'\n') + 1));
    std::printf("decode to board form: %.1f ms (%lld chunks)\n", boardMs,
                static_cast<long long>(board.chunks.size()));
    std::printf("decode to document:   %.1f ms (%lld operations)\n", readMs,
                static_cast<long long>(document.operations().size()));
    // The written text is decoded again and compared with the document it came from. This runs
    // outside the timed rounds, and a difference shows only in the printed text: the exit code
    // stays 0.
    std::printf("write back:           %.1f ms (%lld units%s)\n", writeMs,
                static_cast<long long>(written.size()),
                ManuscriptRichTextCodec::decodeToDocument(written) == document
                    ? ", reads back as the same document"
                    : ", READS BACK DIFFERENTLY");
    std::printf("median of %d rounds each\n", rounds);
    return 0;
}
