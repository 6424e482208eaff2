/*
 * Prepares the process's console output and turns its command line into UTF-8 strings.
 */
#include "entry_utils.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

void OpenDebugConsole() {
    if (!AllocConsole())
        return;
    FILE *stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    // The embedding interface offers the engine no stream resynchronisation; the host's own
    // buffered streams follow the reopened ones.
    std::ios::sync_with_stdio();
}

std::vector<std::string> CollectArguments() {
    int count = 0;
    wchar_t **entries = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!entries)
        return {};
    std::vector<std::string> arguments;
    // Index 0 is the program name. An argument that cannot be converted stays as an empty string,
    // so the later ones keep their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(entries[i]));
    LocalFree(entries);
    return arguments;
}

std::string WideToUtf8(const wchar_t *text) {
    if (!text)
        return {};
    // A length of -1 counts the terminator too: "é" needs 3 bytes, so length is 2. The result 0
    // means failure and would make length -1, so it is tested before the string is sized.
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    const int length = needed - 1;
    if (needed == 0 || length == 0)
        return {};
    std::string utf8(length, '\0');
    // Passing the length without the terminator makes the output fill the string exactly.
    const int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                            utf8.data(), length, nullptr, nullptr);
    return converted == 0 ? std::string() : utf8;
}
