/*
 * Writes one fixed line to standard output and returns success without entering the event loop.
 */
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "norva_bench: no figures yet\n";
    return 0;
}
