#pragma once

// The Win32 side of the program's start-up, free of Qt (compiled for Windows only): console,
// COM apartment, command-line arguments and the title bar's light or dark theme.

#ifndef NOMINMAX
#define NOMINMAX  // the header is also read next to Qt's and the standard library's min and max
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace verdanel::win {

// The longest text wideToUtf8 converts, in UTF-16 units (the longest command line Windows takes).
constexpr int kMaxWideUnits = 32767;

// `text` (UTF-16, terminated) as UTF-8. Null gives "". At most kMaxWideUnits units before the
// terminator are read. Invalid UTF-16 (an unpaired surrogate) gives "", as does a failed
// conversion.
std::string wideToUtf8(const wchar_t* text);

// The arguments of `commandLine` split with the shell's rules, from the second on (the first is
// the program), each as UTF-8; an empty list when the line cannot be split.
std::vector<std::string> collectEntryArguments(const wchar_t* commandLine);
// The same for this process's own command line.
std::vector<std::string> collectEntryArguments();

// A new console for standard output and error: stdout and stderr are reopened on "CONOUT$"; where
// that fails, descriptor 1 (then 2) becomes a duplicate of stdout's descriptor. False when no
// console could be created.
bool openDebugConsole();
// Output for a program started from a console: attaches to the parent's console; without one,
// opens a console of its own only under a debugger. Failures are ignored.
void prepareConsole();

// COM for this thread as a single-threaded apartment, for as long as the object lives.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool initialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

// The title bar of `window` dark or light as the user's app mode asks (AppsUseLightTheme under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize). When the value cannot be
// read, the title bar stays as it is.
void applySystemTheme(HWND window);
// For a native event filter: applies the theme again when the window manager's colours changed.
void followSystemTheme(const MSG& message);

}  // namespace verdanel::win
