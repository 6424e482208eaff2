// The host program on Linux: the same entry steps as on Windows, over Qt.
#include "engine_library.h"
#include "engine_window.h"
#include "single_instance_guard.h"

#include <QApplication>
#include <QDir>
#include <QStringDecoder>

#include <cstdio>

namespace {
// The arguments after the program name; one that is not valid UTF-8 becomes an empty text.
QStringList CollectArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(QByteArrayView(argv[i]));
        arguments.append(decoder.hasError() ? QString() : text);
    }
    return arguments;
}

// The bundle lies in "data" beside the executable, never in the working folder.
QString dataFolder() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}
} // namespace

int main(int argc, char **argv) {
    SingleInstanceGuard guard;
    if (!guard.acquire()) {
        guard.notifyRunningInstance();
        return 0;
    }
    const QStringList arguments = CollectArguments(argc, argv);
    QApplication application(argc, argv);
    guard.listen();

    QString error;
    if (!EngineLibrary::load(dataFolder(), &error)) {
        std::fprintf(stderr, "norva_desk: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const EngineBundle bundle{QStringLiteral("data/assets"), QStringLiteral("data/icudtl.dat"),
                              QStringLiteral("data/app.so"), arguments};
    EngineWindow window(bundle);
    if (!window.Create(QStringLiteral("norva_desk"), {10, 10}, {1280, 720}))
        return 1;
    window.SetQuitWhenClosed(true);
    return application.exec();
}
