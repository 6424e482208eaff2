#pragma once

#include <memory>

struct mpv_handle;

// One libmpv instance. Shared by the player and its video output: the instance is destroyed
// when the last of them lets go, always after the output has freed its render context. The
// destruction itself runs on a thread of its own (it waits for the playback threads and may
// wait for the network), so leaving a video never stalls the screen; the program joins those
// threads when it ends.
class MpvCore {
public:
    // A configured and initialised instance, or null (the reason is logged).
    static std::shared_ptr<MpvCore> create();
    ~MpvCore();

    mpv_handle *handle() const { return handle_; }

    MpvCore(const MpvCore &) = delete;
    MpvCore &operator=(const MpvCore &) = delete;

private:
    explicit MpvCore(mpv_handle *handle)
        : handle_(handle) {}
    mpv_handle *handle_;
};
