#pragma once

// Win32 pieces of the Windows forms, free of Qt (compiled for Windows only).

#include <string>

namespace verdanel::win {

// Writes the verdanel: URL protocol for the current user (HKEY_CURRENT_USER\Software\Classes\verdanel
// with its shell\open\command). Returns an empty text on success, else the failure.
std::wstring registerUrlScheme(const std::wstring& executablePath);
// The open command for a program: the quoted path, a space and "%1" quoted.
std::wstring openCommand(const std::wstring& executablePath);

// Encrypts or decrypts bytes for the current user (DPAPI). False on failure.
bool protectForUser(const std::string& plain, std::string& sealed);
bool unprotectForUser(const std::string& sealed, std::string& plain);

// The desktop's "show animations in Windows" setting, turned off.
bool animationsDisabled();

// The current user's Run value "Verdanel" holds a string that is not blank.
bool autostartEnabled();
// Sets the Run value "Verdanel" to the quoted executable path, or deletes it (a missing value is
// not an error). Returns an empty text on success, else the failure.
std::wstring setAutostart(bool enabled, const std::wstring& executablePath);

// Opens an Explorer window with the file selected; false when it could not be started.
bool showInFolder(const std::wstring& path);

}  // namespace verdanel::win
