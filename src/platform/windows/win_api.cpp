/*
 * Wraps the registry, DPAPI, system-parameter and shell calls behind functions that take and
 * return standard strings and bools. The registry writers work under HKEY_CURRENT_USER, so they
 * need no administrator rights, and they return an error text that is empty on success. The other
 * operations report failure as false. No state is kept between calls: each function closes the
 * keys and frees the buffers it obtained before it returns.
 */
#ifdef _WIN32

#include "win_api.h"

#include <windows.h>
#include <shellapi.h>
#include <dpapi.h>
#include <wincrypt.h>

namespace verdanel::win {

namespace {

// Registry functions return their status directly, so it is passed in and GetLastError is not
// asked. Status 5 from RegCreateKeyExW reads "RegCreateKeyExW (5)".
std::wstring lastError(const wchar_t* what, LSTATUS status) {
    return std::wstring(what) + L" (" + std::to_wstring(static_cast<long>(status)) + L")";
}

// The size is in bytes and includes the terminator, as REG_SZ requires: "abc" is stored as (3 + 1)
// * 2 = 8 bytes. A null name sets the key's default value.
LSTATUS setString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

// Windows puts the link in place of %1. The quotes keep a path or link with spaces in one
// argument: C:\My Apps\v.exe gives "C:\My Apps\v.exe" "%1".
std::wstring openCommand(const std::wstring& executablePath) {
    return L"\"" + executablePath + L"\" \"%1\"";
}

std::wstring registerUrlScheme(const std::wstring& executablePath) {
    HKEY scheme = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\verdanel", 0, nullptr, 0,
                                     KEY_WRITE, nullptr, &scheme, nullptr);
    if (status != ERROR_SUCCESS) return lastError(L"RegCreateKeyExW", status);
    status = setString(scheme, nullptr, L"URL:Verdanel");
    // Windows recognises the key as a URL scheme by the presence of this value.
    if (status == ERROR_SUCCESS) status = setString(scheme, L"URL Protocol", L"");
    if (status != ERROR_SUCCESS) {
        RegCloseKey(scheme);
        return lastError(L"RegSetValueExW", status);
    }
    HKEY command = nullptr;
    status = RegCreateKeyExW(scheme, L"shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr, &command, nullptr);
    if (status == ERROR_SUCCESS) {
        status = setString(command, nullptr, openCommand(executablePath));
        RegCloseKey(command);
    }
    // The scheme key stays open until here because the command key is created relative to it.
    RegCloseKey(scheme);
    return status == ERROR_SUCCESS ? std::wstring() : lastError(L"shell\\open\\command", status);
}

bool protectForUser(const std::string& plain, std::string& sealed) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    // With UI forbidden the call fails where it would otherwise show a prompt. On success Windows
    // allocates the output, which must be released with LocalFree.
    if (!CryptProtectData(&in, L"Verdanel", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    sealed.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool unprotectForUser(const std::string& sealed, std::string& plain) {
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    plain.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The buffer holds the decrypted secrets, so it is wiped before its memory goes back to the
    // heap.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool animationsDisabled() {
    BOOL enabled = TRUE;
    // A failed query counts as animations being on.
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0)) return false;
    return !enabled;
}

namespace {

const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kRunValue = L"Verdanel";

bool blank(const std::wstring& text) {
    return text.find_first_not_of(L" \t\r\n\v\f") == std::wstring::npos;
}

}  // namespace

bool autostartEnabled() {
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &run) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD size = 0;
    bool enabled = false;
    if (RegQueryValueExW(run, kRunValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        // Registry strings need not be stored with a terminator, so the buffer has one zeroed unit
        // to spare: 10 bytes give 5 + 1 units. The text is then cut at the first terminator,
        // before the blank check.
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegQueryValueExW(run, kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) ==
            ERROR_SUCCESS) {
            value.resize(value.find(L'\0') == std::wstring::npos ? value.size() : value.find(L'\0'));
            enabled = !blank(value);
        }
    }
    RegCloseKey(run);
    return enabled;
}

std::wstring setAutostart(bool enabled, const std::wstring& executablePath) {
    HKEY run = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                     &run, nullptr);
    if (status != ERROR_SUCCESS) return lastError(L"RegCreateKeyExW", status);
    if (enabled) {
        status = setString(run, kRunValue, L"\"" + executablePath + L"\"");
    } else {
        status = RegDeleteValueW(run, kRunValue);
        // Switching off what is already off is a success, so the call can be repeated.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    RegCloseKey(run);
    if (status != ERROR_SUCCESS) return lastError(enabled ? L"RegSetValueExW" : L"RegDeleteValueW", status);
    return {};
}

bool showInFolder(const std::wstring& path) {
    const std::wstring arguments = L"/select,\"" + path + L"\"";
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a number disguised as a handle; values up to 32 are error codes.
    return result > 32;
}

}  // namespace verdanel::win

#endif  // _WIN32
