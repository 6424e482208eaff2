#pragma once

#include <string>
#include <vector>

// Opens a new console and points the standard streams at it.
void OpenDebugConsole();

// The command-line arguments after the program name, as UTF-8.
std::vector<std::string> CollectArguments();

// A zero-terminated UTF-16 text as UTF-8; empty for null or text that is not valid UTF-16.
std::string WideToUtf8(const wchar_t *text);
