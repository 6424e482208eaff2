#include "services/media/mpv_core.h"

#include "core/utils/log_utils.h"
#include "services/media/media_playback.h"

#include <QCoreApplication>

#include "services/media/mpv_library.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Threads that are destroying an instance; joined when the application object goes away (or,
// for one that started later, when the program ends).
struct Reaper {
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex;
    std::vector<Entry> entries;

    void joinAll() {
        std::vector<Entry> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(entries);
        }
        for (Entry &entry : taken)
            entry.thread.join();
    }
    ~Reaper() { joinAll(); }
};

Reaper &reaper() {
    static Reaper instance;
    return instance;
}

void destroyLater(mpv_handle *handle) {
    static const bool registered = (qAddPostRoutine([] { reaper().joinAll(); }), true);
    Q_UNUSED(registered);
    std::lock_guard<std::mutex> lock(reaper().mutex);
    auto &entries = reaper().entries;
    // Finished ones are joined now, so the list stays short.
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    entries.push_back({std::thread([handle, done] {
                           mpvLibrary().terminate_destroy(handle);
                           done->store(true);
                       }),
                       done});
}

struct Option {
    const char *name;
    const char *value;
};

// The library's defaults skip certificate checks and hand web pages to an outside
// downloader; neither is acceptable here. No user configuration or scripts are read, and
// the library draws into our view only ("libmpv"), with no keys or on-screen controls of its
// own.
const Option kOptions[] = {
    {"tls-verify", "yes"},
    {"ytdl", "no"},
    {"config", "no"},
    {"load-scripts", "no"},
    {"osc", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"terminal", "no"},
    {"vo", "libmpv"},
    {"hwdec", "no"},
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"network-timeout", "30"},
    {"audio-display", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
};
} // namespace

std::shared_ptr<MpvCore> MpvCore::create() {
    if (!MediaPlayback::ensureInitialized())
        return nullptr;
    mpv_handle *handle = mpvLibrary().create();
    if (!handle) {
        LogUtils::e(QStringLiteral("[CourseVideo][mk] 播放器创建失败"));
        return nullptr;
    }
    for (const Option &option : kOptions) {
        const int status = mpvLibrary().set_option_string(handle, option.name, option.value);
        if (status < 0) {
            LogUtils::e(QStringLiteral("[CourseVideo][mk] 选项 %1 设置失败: %2")
                            .arg(QString::fromLatin1(option.name),
                                 QString::fromUtf8(mpvLibrary().error_string(status))));
            mpvLibrary().terminate_destroy(handle);
            return nullptr;
        }
    }
    const QString bundle = MediaPlayback::certificateBundle();
    if (!bundle.isEmpty() &&
        mpvLibrary().set_option_string(handle, "tls-ca-file", bundle.toUtf8().constData()) < 0)
        LogUtils::e(QStringLiteral("[CourseVideo][mk] 证书文件未被采用: %1").arg(bundle));
    const int status = mpvLibrary().initialize(handle);
    if (status < 0) {
        LogUtils::e(QStringLiteral("[CourseVideo][mk] 播放器初始化失败: %1")
                        .arg(QString::fromUtf8(mpvLibrary().error_string(status))));
        mpvLibrary().terminate_destroy(handle);
        return nullptr;
    }
    mpvLibrary().request_log_messages(handle, "warn");
    return std::shared_ptr<MpvCore>(new MpvCore(handle));
}

MpvCore::~MpvCore() {
    mpvLibrary().set_wakeup_callback(handle_, nullptr, nullptr);
    destroyLater(handle_);
}
