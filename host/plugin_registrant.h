#pragma once

// The native plugins the host registers on the engine, in registration order: file drop
// target, open-file dialog, media playback libraries with video, video output, permissions,
// audio recording, screen information, opening URLs, system volume, window management.
// The engine serves each kind itself and enables it when its registrar is asked for.
inline constexpr const char *kPluginRegistrationNames[] = {
    "file_drop",       "file_open_dialog", "media_playback", "media_video_output", "permissions",
    "audio_recording", "screen_info",      "url_opener",     "system_volume",      "window_manager",
};
