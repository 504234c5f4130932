/*
 * Prepares the Win32 surroundings of the program: it turns the command line into UTF-8 arguments,
 * connects output to a console, holds COM open for a thread and matches a window's title bar to
 * the user's app theme. The pieces are independent of each other and share no state. Most failures
 * are absorbed, leaving an empty result or an unchanged window.
 */
#ifdef _WIN32

#include "win_runner.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

namespace verdanel::win {

namespace {

// The window manager's immersive dark-mode attribute (named DWMWA_USE_IMMERSIVE_DARK_MODE in newer
// SDKs than the one this is built with).
constexpr DWORD kImmersiveDarkMode = 20;

}  // namespace

std::string wideToUtf8(const wchar_t* text) {
    if (!text) return {};
    const int units = static_cast<int>(wcsnlen(text, kMaxWideUnits));
    if (units == 0) return {};
    // The first call only measures, the second converts. The length is given explicitly, so no
    // terminator is counted: one unit "ñ" gives 2 bytes. The flag makes an unpaired surrogate fail
    // instead of becoming a replacement character.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), length, nullptr, nullptr) !=
        length)
        return {};
    return utf8;
}

std::vector<std::string> collectEntryArguments(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    if (!commandLine) return arguments;
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (!split) return arguments;
    // An argument that cannot be converted stays in the list as an empty string, so the later ones
    // keep their positions.
    for (int i = 1; i < count; ++i) arguments.push_back(wideToUtf8(split[i]));
    // The array and its strings are one allocation, released by this single call.
    LocalFree(split);
    return arguments;
}

std::vector<std::string> collectEntryArguments() {
    return collectEntryArguments(GetCommandLineW());
}

bool openDebugConsole() {
    if (!AllocConsole()) return false;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    // The C++ streams follow the reopened C streams.
    std::ios::sync_with_stdio();
    // Writes made before a console existed may have left the streams in a failed state, in which
    // they would drop further output.
    std::cout.clear();
    std::cerr.clear();
    return true;
}

void prepareConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) openDebugConsole();
}

ComApartment::ComApartment() {
    // S_FALSE (already initialised on this thread) still needs its matching uninitialise.
    m_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    // Only a successful initialisation is balanced. The object must be destroyed on the thread
    // that created it, since COM counts per thread.
    if (m_initialised) CoUninitialize();
}

void applySystemTheme(HWND window) {
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof dark);
}

void followSystemTheme(const MSG& message) {
    if (message.message == WM_DWMCOLORIZATIONCOLORCHANGED) applySystemTheme(message.hwnd);
}

}  // namespace verdanel::win

#endif  // _WIN32
