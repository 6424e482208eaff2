/*
 * Loads the engine's shared library and hands out its entry points as one table. load() checks the
 * file's structure, opens it and resolves the names into a local table, which replaces the
 * process-wide one only when all of them were found. A failed load thus leaves the shared table as
 * it was. api() returns a reference to that table, whose pointers are null until a load has
 * succeeded.
 */
#include "engine_library.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>

namespace {
EngineApi loadedApi{};

// Subtracts instead of adding, because offset + length could wrap around in 64 bits. With size
// 100, offset 90 and length 20 the second test is 20 <= 10 and fails; the first test keeps the
// subtraction from going below zero.
bool within(quint64 offset, quint64 length, quint64 size) {
    return offset <= size && length <= size - offset;
}

// The loader maps the file's segments without checking that the file holds them: a truncated
// library ends the process with SIGBUS. So the header tables and every loaded segment must lie
// inside the file before it is opened.
bool isCompleteLibrary(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const quint64 size = static_cast<quint64>(file.size());
    // Reads at most the first 1 MiB. The program headers must lie within these bytes, since they
    // are parsed from them, while the section headers and segments are checked against the full
    // file size.
    const QByteArray bytes = file.read(qMin<qint64>(file.size(), 1 << 20));
    Elf64_Ehdr header{};
    bool complete = static_cast<quint64>(bytes.size()) >= sizeof header;
    if (complete) {
        std::memcpy(&header, bytes.constData(), sizeof header);
        // The entry size must equal Elf64_Phdr because the loop below steps through the table by
        // that size.
        complete = std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                   header.e_ident[EI_CLASS] == ELFCLASS64 &&
                   header.e_phentsize == sizeof(Elf64_Phdr) &&
                   within(header.e_phoff, quint64(header.e_phnum) * sizeof(Elf64_Phdr),
                          static_cast<quint64>(bytes.size())) &&
                   within(header.e_shoff, quint64(header.e_shnum) * header.e_shentsize, size);
    }
    for (int i = 0; complete && i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        std::memcpy(&segment, bytes.constData() + header.e_phoff + i * sizeof segment,
                    sizeof segment);
        // Only PT_LOAD segments are mapped. p_filesz counts the bytes held in the file, so a
        // segment with a larger size in memory, such as zero-filled data, still passes.
        complete = segment.p_type != PT_LOAD || within(segment.p_offset, segment.p_filesz, size);
    }
    if (!complete)
        *error = QStringLiteral("%1 is not a complete 64-bit shared library").arg(path);
    return complete;
}

// F comes from the slot's declared type and the cast checks nothing, so each name must be paired
// with its own field.
template <typename F> bool resolve(void *library, const char *name, F *slot, QString *error) {
    *slot = reinterpret_cast<F>(dlsym(library, name));
    if (!*slot)
        *error = QStringLiteral("the application library lacks the entry %1")
                     .arg(QString::fromLatin1(name));
    return *slot != nullptr;
}
} // namespace

bool EngineLibrary::load(const QString &dataFolder, QString *error) {
    const QFileInfo folder(dataFolder);
    if (!folder.isDir()) {
        *error = QStringLiteral("no data folder at %1").arg(dataFolder);
        return false;
    }
    const QFileInfo file(dataFolder + QStringLiteral("/app.so"));
    if (!file.isFile()) {
        *error = QStringLiteral("no application library at %1").arg(file.filePath());
        return false;
    }
    if (!isCompleteLibrary(file.absoluteFilePath(), error))
        return false;
    // The absolute path keeps dlopen from searching the library folders. RTLD_NOW brings out
    // unresolved symbols here and not at a later call, and RTLD_LOCAL keeps the library's symbols
    // out of the lookup for libraries loaded later.
    void *library =
        dlopen(QFile::encodeName(file.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        *error = QStringLiteral("cannot load %1: %2")
                     .arg(file.filePath(), QString::fromLocal8Bit(dlerror()));
        return false;
    }
    EngineApi api{};
    // Stops at the first missing entry, so the error text names that one.
    const bool complete =
        resolve(library, "NorvaEngineCreate", &api.engineCreate, error) &&
        resolve(library, "NorvaEngineDestroy", &api.engineDestroy, error) &&
        resolve(library, "NorvaEngineReloadSystemFonts", &api.engineReloadSystemFonts, error) &&
        resolve(library, "NorvaEngineSetNextFrameCallback", &api.engineSetNextFrameCallback,
                error) &&
        resolve(library, "NorvaEngineGetRegistrarForPlugin", &api.engineGetRegistrarForPlugin,
                error) &&
        resolve(library, "NorvaViewControllerCreate", &api.viewControllerCreate, error) &&
        resolve(library, "NorvaViewControllerDestroy", &api.viewControllerDestroy, error) &&
        resolve(library, "NorvaViewControllerGetEngine", &api.viewControllerGetEngine, error) &&
        resolve(library, "NorvaViewControllerGetView", &api.viewControllerGetView, error) &&
        resolve(library, "NorvaViewControllerForceRedraw", &api.viewControllerForceRedraw, error) &&
        resolve(library, "NorvaViewControllerHandleTopLevelWindowProc",
                &api.viewControllerHandleTopLevelWindowProc, error) &&
        resolve(library, "NorvaViewGetNativeWindow", &api.viewGetNativeWindow, error) &&
        resolve(library, "NorvaDesktopGetDpiForMonitor", &api.desktopGetDpiForMonitor, error);
    if (!complete) {
        // The pointers resolved so far exist only in the local table, so nothing refers to the
        // library once it is closed.
        dlclose(library);
        return false;
    }
    // Kept loaded for the rest of the process: the engine's code runs until exit.
    loadedApi = api;
    return true;
}

const EngineApi &EngineLibrary::api() {
    return loadedApi;
}
