#pragma once

// Whether the program may use the microphone. Qt 6.4 has no permission interface; on Windows
// the user's privacy setting for microphone access by desktop programs is read, other
// platforms leave the decision to the audio system when the stream opens.
class MicrophonePermission {
public:
    static bool granted();
};
