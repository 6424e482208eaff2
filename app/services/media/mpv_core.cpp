#include "services/media/mpv_core.h"

#include "core/utils/log_utils.h"
#include "services/media/media_playback.h"

#include <QCoreApplication>

#include <mpv/client.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {
// Threads that are destroying an instance; joined when the application object goes away.
struct Reaper {
    std::mutex mutex;
    std::vector<std::thread> threads;
};

Reaper &reaper() {
    static Reaper instance;
    return instance;
}

void joinReaper() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(reaper().mutex);
        threads.swap(reaper().threads);
    }
    for (std::thread &thread : threads)
        thread.join();
}

void destroyLater(mpv_handle *handle) {
    static const bool registered = (qAddPostRoutine(joinReaper), true);
    Q_UNUSED(registered);
    std::lock_guard<std::mutex> lock(reaper().mutex);
    reaper().threads.emplace_back([handle] { mpv_terminate_destroy(handle); });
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
    {"tls-verify", "yes"},         {"ytdl", "no"},         {"config", "no"},
    {"load-scripts", "no"},        {"osc", "no"},          {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},   {"terminal", "no"},     {"vo", "libmpv"},
    {"hwdec", "no"},               {"idle", "yes"},        {"keep-open", "yes"},
    {"network-timeout", "30"},     {"audio-display", "no"}, {"sub-auto", "no"},
    {"audio-file-auto", "no"},
};
} // namespace

std::shared_ptr<MpvCore> MpvCore::create() {
    if (!MediaPlayback::ensureInitialized())
        return nullptr;
    mpv_handle *handle = mpv_create();
    if (!handle) {
        LogUtils::e(QStringLiteral("[CourseVideo][mk] 播放器创建失败"));
        return nullptr;
    }
    for (const Option &option : kOptions) {
        const int status = mpv_set_option_string(handle, option.name, option.value);
        if (status < 0) {
            LogUtils::e(QStringLiteral("[CourseVideo][mk] 选项 %1 设置失败: %2")
                            .arg(QString::fromLatin1(option.name),
                                 QString::fromUtf8(mpv_error_string(status))));
            mpv_terminate_destroy(handle);
            return nullptr;
        }
    }
    const QString bundle = MediaPlayback::certificateBundle();
    if (!bundle.isEmpty() &&
        mpv_set_option_string(handle, "tls-ca-file", bundle.toUtf8().constData()) < 0)
        LogUtils::e(QStringLiteral("[CourseVideo][mk] 证书文件未被采用: %1").arg(bundle));
    const int status = mpv_initialize(handle);
    if (status < 0) {
        LogUtils::e(QStringLiteral("[CourseVideo][mk] 播放器初始化失败: %1")
                        .arg(QString::fromUtf8(mpv_error_string(status))));
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    mpv_request_log_messages(handle, "warn");
    return std::shared_ptr<MpvCore>(new MpvCore(handle));
}

MpvCore::~MpvCore() {
    mpv_set_wakeup_callback(handle_, nullptr, nullptr);
    destroyLater(handle_);
}
