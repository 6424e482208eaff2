#pragma once

// Where a settings panel was opened. The console's and the remote interaction board's panels
// work for the companion phone: they send every change to it as well.
enum class FromViewType {
    isFromNormalBoard,
    isFromOverlay,
    isFromRemote,
    isFromYuleBoard,
    isFromYuleRemoteBoard
};

inline bool isRemoteOrigin(FromViewType origin) {
    return origin == FromViewType::isFromRemote || origin == FromViewType::isFromYuleRemoteBoard;
}

// The phone's floating window (its shape, opacity and rotation) is set only from these.
inline bool setsPhoneWindow(FromViewType origin) {
    return origin == FromViewType::isFromOverlay || isRemoteOrigin(origin);
}
