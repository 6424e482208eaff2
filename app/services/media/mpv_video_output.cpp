/*
 * Draws a player's video into images on a separate render thread and hands the finished ones to
 * the owner's thread. libmpv's update callback and setTargetSize() set flags in Shared and wake
 * renderLoop(), which draws, stores the image and posts frameReady(). The receiver must call
 * frame(), because that also permits the next signal. Shared outlives the output object: the
 * destructor only asks the loop to stop, and the loop then frees the render context before it
 * releases the core.
 */
#include "services/media/mpv_video_output.h"

#include "core/utils/log_utils.h"
#include "services/media/mpv_core.h"
#include "services/media/mpv_player.h"

#include "services/media/mpv_library.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

// The state used by both the owner and the render thread. The mutex guards the flags, the target
// size, the frame and its count. The context is created before the thread starts and freed by that
// thread after its loop ends.
struct MpvVideoOutput::Shared {
    std::shared_ptr<MpvCore> core;
    mpv_render_context *context = nullptr;
    MpvVideoOutput *owner = nullptr; // cleared, under the mutex, when the output goes

    std::mutex mutex;
    std::condition_variable wake;
    bool updatePending = false;
    bool resized = false;
    bool stopping = false;
    QSize target;
    QImage frame;
    quint64 frames = 0;
    std::atomic<bool> signalPending{false};
};

namespace {
constexpr int kAlignment = 64;

// An image whose rows start on 64-byte boundaries, which the renderer draws fastest into.
QImage alignedImage(const QSize &size) {
    // Four bytes per pixel, rounded up to a multiple of 64: a width of 100 needs 400 bytes and
    // gets 448, while 1920 needs 7680 and stays there.
    const qsizetype stride =
        ((qsizetype(size.width()) * 4 + kAlignment - 1) / kAlignment) * kAlignment;
    // aligned_alloc wants a size that is a multiple of the alignment, which the rounded stride
    // ensures for any height.
    void *pixels = std::aligned_alloc(kAlignment, size_t(stride) * size_t(size.height()));
    if (!pixels)
        return {};
    // QImage does not copy the pixels; the cleanup function frees them when the last image sharing
    // them goes.
    return QImage(
        static_cast<uchar *>(pixels), size.width(), size.height(), stride, QImage::Format_RGB32,
        [](void *data) { std::free(data); }, pixels);
}

// The renderer leaves the fourth byte undefined; the window may be translucent, so it must
// read as opaque.
void makeOpaque(QImage &image) {
    // In Format_RGB32 the top byte of each pixel is the unused one, so 0x00123456 becomes
    // 0xff123456 and the colour stays as drawn.
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xff000000u;
    }
}
} // namespace

MpvVideoOutput::MpvVideoOutput(MpvPlayer *player, QObject *parent)
    : QObject(parent)
    , shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    shared_->core = player ? player->core() : nullptr;
    if (!shared_->core)
        return;
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param parameters[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
    const int status =
        mpvLibrary().render_context_create(&shared_->context, shared_->core->handle(), parameters);
    if (status < 0) {
        LogUtils::e(QStringLiteral("[CourseVideo][mk] 视频输出创建失败: %1")
                        .arg(QString::fromUtf8(mpvLibrary().error_string(status))));
        // Leaves the object invalid but harmless to use: isValid() is false, the core is no longer
        // held, and with no thread started the destructor returns early.
        shared_->context = nullptr;
        shared_->core.reset();
        return;
    }
    // The callback only sets a flag and wakes the loop, as libmpv's render functions must not be
    // called from it. An update that arrives before the thread waits is not lost, because the wait
    // checks the flag first.
    mpvLibrary().render_context_set_update_callback(
        shared_->context,
        [](void *data) {
            auto *shared = static_cast<Shared *>(data);
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->updatePending = true;
            shared->wake.notify_one();
        },
        shared_.get());
    thread_ = std::thread([this] { renderLoop(); });
}

MpvVideoOutput::~MpvVideoOutput() {
    if (!thread_.joinable())
        return;
    {
        // Clearing owner under the mutex means the loop has either already posted its signal or
        // will find null; it cannot post to an output that is being destroyed.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
        shared_->owner = nullptr;
        shared_->wake.notify_one();
    }
    // The render thread frees the render context and lets go of the core itself.
    thread_.detach();
}

bool MpvVideoOutput::isValid() const {
    return shared_->context != nullptr;
}

void MpvVideoOutput::setTargetSize(const QSize &size) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (size == shared_->target)
        return;
    shared_->target = size;
    shared_->resized = true;
    shared_->wake.notify_one();
}

QImage MpvVideoOutput::frame() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Lets the loop post again. If three frames are drawn before this call, one frameReady() was
    // sent and the third frame is returned.
    shared_->signalPending = false;
    // The returned image shares its pixels with the stored one. The loop draws each frame into a
    // fresh image, so it does not write into one that is being painted.
    return shared_->frame;
}

quint64 MpvVideoOutput::frameCount() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->frames;
}

void MpvVideoOutput::renderLoop() {
    // Holds the shared state (and with it the core) until the render context is freed.
    std::shared_ptr<Shared> shared = shared_;
    bool hasFrame = false;
    for (;;) {
        QSize size;
        bool resized = false;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->wake.wait(
                lock, [&] { return shared->stopping || shared->updatePending || shared->resized; });
            if (shared->stopping)
                break;
            // The flags are taken and cleared before drawing, so a request made during the drawing
            // causes another round.
            shared->updatePending = false;
            resized = shared->resized;
            shared->resized = false;
            size = shared->target;
        }
        // Runs without the mutex, as does the drawing below, so that the update callback,
        // setTargetSize() and frame() need not wait for a slow frame.
        const uint64_t flags = mpvLibrary().render_context_update(shared->context);
        const bool newFrame = flags & MPV_RENDER_UPDATE_FRAME;
        // A new size alone is reason to draw only once there is a picture: a paused video is
        // redrawn to fit, but a resize before the first frame draws nothing.
        if (size.isEmpty() || !(newFrame || (resized && hasFrame)))
            continue;
        QImage image = alignedImage(size);
        if (image.isNull())
            continue;
        int dimensions[2] = {size.width(), size.height()};
        size_t stride = size_t(image.bytesPerLine());
        // Blue, green, red and a filler byte in memory, which is Format_RGB32 on a little-endian
        // machine.
        char format[] = "bgr0";
        mpv_render_param parameters[] = {{MPV_RENDER_PARAM_SW_SIZE, dimensions},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
        // On failure the previous image and the count stay as they are.
        if (mpvLibrary().render_context_render(shared->context, parameters) < 0)
            continue;
        makeOpaque(image);
        hasFrame = true;
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->frame = image;
        ++shared->frames;
        // Posted while the owner certainly exists; a posted call dies with its receiver.
        if (shared->owner && !shared->signalPending.exchange(true)) {
            MpvVideoOutput *owner = shared->owner;
            QMetaObject::invokeMethod(
                owner, [owner] { Q_EMIT owner->frameReady(); }, Qt::QueuedConnection);
        }
    }
    // The context must be freed while its instance still exists, hence before the core is
    // released. If the player has gone already, that release is the last one and ends the
    // instance.
    mpvLibrary().render_context_free(shared->context);
    shared->context = nullptr;
    shared->core.reset();
}
