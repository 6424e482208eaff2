// The Windows host under wine: norva_desk.exe is started as a separate process beside the
// stand-in engine; each case is a table of rows, run by name: tst_host_windows <case>.
#include "entry_utils.h"
#include "win32_window.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr DWORD kDeadlineMs = 20000;
int failures = 0;

// Leaves the enclosing function on failure. Cases with several rows wrap each row in a lambda, so
// that a failed check ends that row and the next one still runs; it also means that CHECK fits
// only functions that return void.
#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::printf("FAIL %s(%s) line %d: %s\n", currentCase.c_str(), currentRow.c_str(),      \
                        __LINE__, #condition);                                                     \
            ++failures;                                                                            \
            return;                                                                                \
        }                                                                                          \
    } while (0)

std::string currentCase;
std::string currentRow;

// The host is expected beside the test program: for C:\t\tst_host_windows.exe this gives C:\t,
// without a trailing backslash.
std::wstring programFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// Tests the condition at once and then about every 20 ms, so a condition that already holds costs
// no wait. False means that the deadline passed.
bool waitUntil(const std::function<bool()> &condition) {
    const ULONGLONG end = GetTickCount64() + kDeadlineMs;
    while (!condition()) {
        if (GetTickCount64() > end)
            return false;
        Sleep(20);
    }
    return true;
}

// Has to give the same text as the engine's own hex, since arguments() compares the two.
std::string hex(const std::string &bytes) {
    std::string text;
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// One run of norva_desk.exe with its own engine log and the given extra environment.
class HostRun {
public:
    explicit HostRun(const std::wstring &arguments = L"",
                     const std::vector<std::pair<std::wstring, std::wstring>> &environment = {}) {
        // Process id and counter keep the logs apart, as secondInstance has two runs alive at
        // once. The delete further down drops a log left under the same name by an earlier
        // process.
        static int runs = 0;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        log_ = std::wstring(temp) + L"norva_host_test_" + std::to_wstring(GetCurrentProcessId()) +
               L"_" + std::to_wstring(++runs) + L".log";
        DeleteFileW(log_.c_str());
        // The child gets a copy of this process's environment when it is created, so the variables
        // are set before and the extra ones removed right after; a claim or failure would
        // otherwise leak into the next run.
        SetEnvironmentVariableW(L"NORVA_TEST_ENGINE_LOG", log_.c_str());
        for (const auto &[name, value] : environment)
            SetEnvironmentVariableW(name.c_str(), value.c_str());
        const std::wstring executable = programFolder() + L"\\norva_desk.exe";
        // The arguments are appended as they are and have to begin with a space. CreateProcessW
        // may write to the command line, hence the modifiable string.
        std::wstring commandLine = L"\"" + executable + L"\"" + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                  0, nullptr, programFolder().c_str(), &startup, &process_);
        for (const auto &[name, value] : environment)
            SetEnvironmentVariableW(name.c_str(), nullptr);
    }
    // A case that stops at a failed check leaves its host running. It is ended here, since its
    // window and its guard would disturb later rows, and waited for, because TerminateProcess
    // returns before the process is gone.
    ~HostRun() {
        if (started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        if (started_) {
            WaitForSingleObject(process_.hProcess, kDeadlineMs);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        DeleteFileW(log_.c_str());
    }
    bool started() const { return started_; }
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code, or -1 when the process has not ended within the deadline.
    long exitCode() const {
        DWORD code = 0;
        if (WaitForSingleObject(process_.hProcess, kDeadlineMs) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process_.hProcess, &code))
            return -1;
        return static_cast<long>(code);
    }
    // The engine may be appending meanwhile, hence the shared write access. Only lines that end in
    // a newline are returned, so a half-written one is left for the next read; no file means no
    // lines.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        HANDLE file = CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return lines;
        std::string text;
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
            text.append(buffer, read);
        CloseHandle(file);
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    // The prefix has to stand at the start of the line: "shown" does not match "top-level shown".
    std::string line(const std::string &prefix) const {
        for (const std::string &line : logLines())
            if (line.rfind(prefix, 0) == 0)
                return line;
        return {};
    }
    bool has(const std::string &prefix) const { return !line(prefix).empty(); }
    // Stops waiting as soon as the host has died, and then looks at the log once more, so an early
    // exit fails without using up the deadline.
    bool waitShown() const {
        return waitUntil([this] { return has("shown") || !running(); }) && has("shown");
    }

private:
    std::wstring log_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Searches by class alone among all top-level windows, so the cases count on one host window
// existing at a time. Null when there is none.
HWND hostWindow() {
    return FindWindowW(kHostWindowClassName, nullptr);
}

bool closeHost(HostRun &run) {
    PostMessageW(hostWindow(), WM_CLOSE, 0, 0);
    return run.exitCode() == 0;
}

// A null value deletes the entry, which is how theme() gets its missing row and clears up at the
// end.
void setDword(HKEY root, const wchar_t *path, const wchar_t *name, const DWORD *value) {
    HKEY key = nullptr;
    RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (value)
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(value),
                       sizeof *value);
    else
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// The setting stays in the registry after the process ends, so dpi() puts 96 back when its rows
// are done.
void setLogPixels(DWORD dpi) {
    setDword(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", &dpi);
}

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// ---- cases ----

void wideToUtf8() {
    struct Row {
        const char *name;
        const wchar_t *text;
        std::string expected;
    };
    // A lone surrogate empties the whole result instead of dropping one character: the row with a,
    // d800 and z expects an empty string and not "az". The character outside the BMP is two wide
    // units and four UTF-8 bytes.
    const Row rows[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"plain", "plain"},
        {"cjk", L"\u63d0\u8bcd\u5668", "\xe6\x8f\x90\xe8\xaf\x8d\xe5\x99\xa8"},
        {"outside-bmp", L"\U0001F600", "\xf0\x9f\x98\x80"},
        {"lone-high-surrogate", L"a\xd800z", ""},
        {"lone-low-surrogate", L"\xdc00", ""},
    };
    for (const Row &row : rows) {
        currentRow = row.name;
        [&] { CHECK(WideToUtf8(row.text) == row.expected); }();
    }
}

void theme() {
    struct Row {
        const char *name;
        int storedKind; // 0 none, 1 DWORD, 2 text
        DWORD value;
        bool read;
        BOOL dark;
        COLORREF caption;
    };
    const Row rows[] = {
        {"light", 1, 1, true, FALSE, 0x00000000},
        {"dark", 1, 0, true, TRUE, 0x00FFFFFF},
        {"missing", 0, 0, false, FALSE, 0},
        {"not-a-dword", 2, 0, false, FALSE, 0},
    };
    for (const Row &row : rows) {
        currentRow = row.name;
        [&] {
            // Rows other than light and dark delete the entry first, so that they do not see the
            // value of the row before.
            setDword(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme",
                     row.storedKind == 1 ? &row.value : nullptr);
            if (row.storedKind == 2) {
                HKEY key = nullptr;
                RegCreateKeyExW(HKEY_CURRENT_USER, kThemeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr);
                RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ,
                               reinterpret_cast<const BYTE *>(L"0"), 2 * sizeof(wchar_t));
                RegCloseKey(key);
            }
            // Starts from values that no row expects, so a field that a successful read leaves
            // untouched is noticed.
            ThemeAttributes attributes{7, 0x123456};
            const bool read = ReadSystemTheme(&attributes);
            CHECK(read == row.read);
            if (read) {
                CHECK(attributes.darkMode == row.dark);
                CHECK(attributes.captionColor == row.caption);
            }
            // The host applies the theme while it creates its window, whatever the value.
            HostRun run;
            CHECK(run.waitShown());
            CHECK(closeHost(run));
        }();
    }
    setDword(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", nullptr);
}

void arguments() {
    struct Row {
        const char *name;
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"none", L"", {}},
        {"two-with-cjk",
         L" \u63d0\u8bcd\u5668 \"second one\"",
         {"\xe6\x8f\x90\xe8\xaf\x8d\xe5\x99\xa8", "second one"}},
        {"lone-surrogate",
         std::wstring(L" before a") + L'\xd800' + L" after",
         {"before", "", "after"}},
    };
    for (const Row &row : rows) {
        currentRow = row.name;
        [&] {
            HostRun run(row.commandLine);
            CHECK(run.started());
            CHECK(run.waitShown());
            std::vector<std::string> received;
            // The prefix is nine characters long with its space, and what follows it is the hex
            // text. For an empty argument that is an empty string, which still takes its place in
            // the list.
            for (const std::string &line : run.logLines())
                if (line.rfind("argument ", 0) == 0)
                    received.push_back(line.substr(9));
            std::vector<std::string> expected;
            for (const std::string &argument : row.expected)
                expected.push_back(hex(argument));
            CHECK(received == expected);
            CHECK(closeHost(run));
        }();
    }
}

void dpi() {
    struct Row {
        const char *name;
        DWORD dpi;
        std::string requested;
        LONG x;
        LONG y;
    };
    // The rectangle is scaled by dpi/96 and rounded down: at 120 the factor is 1.25, so 1280x720
    // becomes 1600x900 and 10 becomes 12.5, then 12.
    const Row rows[] = {
        {"96-dpi", 96, "create 10,10 1280x720", 10, 10},
        {"120-dpi", 120, "create 12,12 1600x900", 12, 12},
        {"144-dpi", 144, "create 15,15 1920x1080", 15, 15},
    };
    for (const Row &row : rows) {
        currentRow = row.name;
        [&] {
            setLogPixels(row.dpi);
            HostRun run;
            CHECK(run.waitShown());
            CHECK(run.line("dpi ") == "dpi " + std::to_string(row.dpi));
            CHECK(run.line("create ") == row.requested);
            RECT rect{};
            CHECK(GetWindowRect(hostWindow(), &rect));
            // Only the position is compared, because the system may shrink a window that does not
            // fit the screen; the requested size is checked through the create line.
            CHECK(rect.left == row.x && rect.top == row.y);
            CHECK(closeHost(run));
        }();
    }
    setLogPixels(96);
}

void firstFrame() {
    currentRow = "order";
    HostRun run;
    CHECK(run.waitShown());
    // The controller gets the size of the client area, which leaves out the frame and caption and
    // so can be smaller than 1280x720.
    RECT client{};
    CHECK(GetClientRect(hostWindow(), &client));
    const std::vector<std::string> expected = {
        "dpi 96",
        "create 10,10 1280x720",
        "engine data\\assets data\\icudtl.dat data\\app.so",
        "controller " + std::to_string(client.right) + "x" + std::to_string(client.bottom),
        "plugin file_drop",
        "plugin file_open_dialog",
        "plugin media_playback",
        "plugin media_video_output",
        "plugin permissions",
        "plugin audio_recording",
        "plugin screen_info",
        "plugin url_opener",
        "plugin system_volume",
        "plugin window_manager",
        "frame callback set",
        "redraw",
    };
    const std::vector<std::string> lines = run.logLines();
    // Makes sure of three more lines for the frame, top-level shown and shown entries, so the
    // indexing below stays in range.
    CHECK(lines.size() >= expected.size() + 3);
    for (size_t i = 0; i < expected.size(); ++i)
        CHECK(lines[i] == expected[i]);
    // Hidden while the engine draws its first frame, shown by the frame callback.
    CHECK(lines[expected.size()].rfind("frame visible=0", 0) == 0);
    CHECK(lines[expected.size() + 1] == "top-level shown");
    CHECK(lines[expected.size() + 2].rfind("shown visible=1", 0) == 0);
    CHECK(IsWindowVisible(hostWindow()));
    CHECK(closeHost(run));
    CHECK(run.line("controller destroyed") == "controller destroyed");
}

void claimedMessage() {
    struct Row {
        const char *name;
        std::wstring claim;
        UINT message;
        bool windowSurvives;
        bool fontsReloaded;
    };
    // 16 and 29 are the decimal values of the messages in the same row. An empty claim counts as
    // none, so those rows show what the host does by itself: reload the fonts, or close.
    const Row rows[] = {
        {"claimed-close", L"16", WM_CLOSE, true, false},
        {"claimed-font-change", L"29", WM_FONTCHANGE, true, false},
        {"unclaimed-font-change", L"", WM_FONTCHANGE, true, true},
        {"unclaimed-close", L"", WM_CLOSE, false, false},
    };
    for (const Row &row : rows) {
        currentRow = row.name;
        [&] {
            HostRun run(L"", {{L"NORVA_TEST_ENGINE_CLAIM", row.claim}});
            CHECK(run.waitShown());
            HWND window = hostWindow();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, row.message, 0, 0, SMTO_ABORTIFHUNG, kDeadlineMs, &result);
            if (row.windowSurvives) {
                // A message that comes back shows the first one was fully handled.
                CHECK(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kDeadlineMs,
                                          &result));
                CHECK(IsWindow(window) && run.running());
            } else {
                CHECK(run.exitCode() == 0);
            }
            CHECK(run.has("fonts reloaded") == row.fontsReloaded);
            if (!row.claim.empty())
                CHECK(run.has("claimed "));
        }();
    }
}

HWND engineView(HWND host) {
    return FindWindowExW(host, nullptr, L"NORVA_TEST_ENGINE_VIEW", nullptr);
}

// Both rectangles start as zeros, so two failed queries would look equal; asking for a width above
// zero rules that out.
bool viewFillsClientArea(HWND host) {
    RECT client{};
    RECT view{};
    GetClientRect(host, &client);
    GetClientRect(engineView(host), &view);
    return client.right > 0 && view.right == client.right && view.bottom == client.bottom;
}

// One host serves all three rows, so each later row starts from the window the one before left
// behind.
void windowMessages() {
    HostRun run;
    currentRow = "view-fills-client-area";
    [&] {
        CHECK(run.waitShown());
        CHECK(engineView(hostWindow()));
        CHECK(viewFillsClientArea(hostWindow()));
    }();
    currentRow = "resized";
    [&] {
        CHECK(SetWindowPos(hostWindow(), nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE));
        CHECK(waitUntil([] { return viewFillsClientArea(hostWindow()); }));
    }();
    currentRow = "dpi-changed";
    [&] {
        // WM_APP + 2 has to stay equal to kSimulateDpiChange in the engine. It goes through the
        // view because WM_DPICHANGED carries a pointer, which has to be valid inside the host
        // process. The values unpack to the corners 40,30 and 840,630, an area of 800x600.
        PostMessageW(engineView(hostWindow()), WM_APP + 2, MAKEWPARAM(40, 30),
                     MAKELPARAM(840, 630));
        CHECK(waitUntil([] {
            RECT rect{};
            GetWindowRect(hostWindow(), &rect);
            return rect.left == 40 && rect.top == 30 && rect.right == 840 && rect.bottom == 630;
        }));
        CHECK(waitUntil([] { return viewFillsClientArea(hostWindow()); }));
    }();
    CHECK(closeHost(run));
}

// The host has to create the controller, find the engine or view missing, destroy the controller
// and exit with 1, without registering plugins or showing its window.
void missingEngineOrView() {
    for (const wchar_t *failure : {L"engine", L"view"}) {
        currentRow = failure[0] == L'e' ? "no-engine" : "no-view";
        [&] {
            HostRun run(L"", {{L"NORVA_TEST_ENGINE_FAIL", failure}});
            CHECK(run.exitCode() == 1);
            CHECK(run.has("controller "));
            CHECK(run.has("controller destroyed"));
            CHECK(!run.has("plugin"));
            CHECK(!run.has("top-level shown"));
            CHECK(!hostWindow());
        }();
    }
}

void secondInstance() {
    currentRow = "raises-minimised-first";
    HostRun first;
    CHECK(first.waitShown());
    HWND window = hostWindow();
    // Minimised first, and waited for, as a window that was never out of the way would pass the
    // checks below without being raised.
    ShowWindow(window, SW_MINIMIZE);
    CHECK(waitUntil([&] { return IsIconic(window) != 0; }));
    HostRun second;
    CHECK(second.exitCode() == 0);
    CHECK(second.logLines().empty());
    CHECK(waitUntil([&] { return !IsIconic(window) && IsWindowVisible(window); }));
    CHECK(waitUntil([&] { return GetForegroundWindow() == window; }));
    CHECK(closeHost(first));
}

// The first instance holds the guard but has no window yet (the test plays it).
void secondInstanceBeforeWindow() {
    currentRow = "nothing-to-raise";
    HANDLE guard = CreateMutexW(nullptr, FALSE, L"Local\\norva_desk_single_instance");
    // GetLastError is asked right after the creation, as a later call may overwrite it. A mutex
    // that already existed would mean that something else holds the guard.
    CHECK(guard && GetLastError() != ERROR_ALREADY_EXISTS);
    HostRun second;
    // The exit code is kept and the guard released before the next check, so a failing one does
    // not leave the handle open.
    const long code = second.exitCode();
    CloseHandle(guard);
    CHECK(code == 0);
    CHECK(second.logLines().empty());
    CHECK(!hostWindow());
}
// The value points into the info block, so it is copied before it is returned. The text given for
// a missing entry equals none of the expected strings.
std::wstring versionString(const std::vector<BYTE> &info, const std::wstring &name) {
    wchar_t *value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\040904e4\\" + name;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void **>(&value), &length))
        return L"<none>";
    return std::wstring(value);
}

// The icon, the manifest and the version resource the program carries.
void resources() {
    const std::wstring executable = programFolder() + L"\\norva_desk.exe";
    currentRow = "icon-and-manifest";
    [&] {
        // Loaded as data: the resources can be read without running the program's code.
        HMODULE module = LoadLibraryExW(executable.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        CHECK(module);
        CHECK(FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON));
        HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
        CHECK(manifest);
        // The manifest has no terminating zero to go by, so its length comes from the resource. It
        // is copied, since FreeLibrary ends the life of the mapped text.
        const std::string text(
            static_cast<const char *>(LockResource(LoadResource(module, manifest))),
            SizeofResource(module, manifest));
        FreeLibrary(module);
        CHECK(text.find("<dpiAwareness") != std::string::npos);
        CHECK(text.find(">PerMonitorV2<") != std::string::npos);
        CHECK(text.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos);
        CHECK(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
    }();
    currentRow = "version";
    [&] {
        const DWORD size = GetFileVersionInfoSizeW(executable.c_str(), nullptr);
        CHECK(size > 0);
        std::vector<BYTE> info(size);
        CHECK(GetFileVersionInfoW(executable.c_str(), 0, size, info.data()));
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
        // Each half holds two 16-bit numbers, the high one first: 6 and 8, then 1 and 681, for
        // 6.8.1.681. The string form writes the same version as 6.8.1+681.
        CHECK(fixed->dwFileVersionMS == ((6u << 16) | 8u) &&
              fixed->dwFileVersionLS == ((1u << 16) | 681u));
        CHECK(fixed->dwProductVersionMS == fixed->dwFileVersionMS &&
              fixed->dwProductVersionLS == fixed->dwFileVersionLS);
        CHECK(versionString(info, L"FileVersion") == L"6.8.1+681");
        CHECK(versionString(info, L"ProductVersion") == L"6.8.1+681");
        CHECK(versionString(info, L"FileDescription") == L"norva_desk");
        CHECK(versionString(info, L"InternalName") == L"norva_desk");
        CHECK(versionString(info, L"ProductName") == L"norva_desk");
        CHECK(versionString(info, L"OriginalFilename") == L"norva_desk.exe");
    }();
}

// Holds the wine session open for the cases; the fixture's stop step ends it.
void keepAlive() {
    currentRow = "resident";
    // 30 minutes, an upper bound should nothing end the process earlier.
    Sleep(30 * 60 * 1000);
}
} // namespace

int main(int argc, char **argv) {
    // Has to come before windows are measured, so that GetWindowRect reports real pixels and the
    // dpi rows compare with unscaled coordinates.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::map<std::string, std::function<void()>> cases = {
        {"wide_to_utf8", wideToUtf8},
        {"theme", theme},
        {"arguments", arguments},
        {"dpi", dpi},
        {"first_frame", firstFrame},
        {"claimed_message", claimedMessage},
        {"missing_engine_or_view", missingEngineOrView},
        {"second_instance", secondInstance},
        {"second_instance_before_window", secondInstanceBeforeWindow},
        {"resources", resources},
        {"window_messages", windowMessages},
        {"keep_alive", keepAlive},
    };
    // An unknown case returns 2, which tells a wrong call from a failed case, which returns 1.
    if (argc != 2 || !cases.count(argv[1])) {
        std::printf("usage: tst_host_windows <case>\n");
        return 2;
    }
    currentCase = argv[1];
    cases.at(currentCase)();
    std::printf("%s: %s\n", currentCase.c_str(), failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
