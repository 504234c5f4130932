#ifdef _WIN32

#include "win_api.h"

#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>

namespace verdanel::win {

namespace {

std::wstring lastError(const wchar_t* what, LSTATUS status) {
    return std::wstring(what) + L" (" + std::to_wstring(static_cast<long>(status)) + L")";
}

LSTATUS setString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

std::wstring openCommand(const std::wstring& executablePath) {
    return L"\"" + executablePath + L"\" \"%1\"";
}

std::wstring registerUrlScheme(const std::wstring& executablePath) {
    HKEY scheme = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\verdanel", 0, nullptr, 0,
                                     KEY_WRITE, nullptr, &scheme, nullptr);
    if (status != ERROR_SUCCESS) return lastError(L"RegCreateKeyExW", status);
    status = setString(scheme, nullptr, L"URL:Verdanel");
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
    RegCloseKey(scheme);
    return status == ERROR_SUCCESS ? std::wstring() : lastError(L"shell\\open\\command", status);
}

bool protectForUser(const std::string& plain, std::string& sealed) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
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
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool animationsDisabled() {
    BOOL enabled = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0)) return false;
    return !enabled;
}

}  // namespace verdanel::win

#endif  // _WIN32
