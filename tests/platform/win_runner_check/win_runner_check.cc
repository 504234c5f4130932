// A Windows program, free of Qt, that runs the start-up helpers of win_runner.cpp on the Win32 API
// (under wine on Linux). It prints "ready", then "arg:<hex of the UTF-8 bytes>" for each entry
// argument of its own command line, then "fail: <what>" for each check that did not hold; it
// exits 0 when every check held.
#include "win_runner.h"

#include <cstdio>
#include <string>
#include <vector>

using verdanel::win::collectEntryArguments;
using verdanel::win::wideToUtf8;

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (ok) return;
    ++failures;
    std::printf("fail: %s\n", what);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

int main() {
    std::printf("ready\n");
    std::fflush(stdout);

    check(wideToUtf8(nullptr).empty(), "null text");
    check(wideToUtf8(L"").empty(), "empty text");
    const wchar_t unpairedHigh[] = {L'a', wchar_t(0xD800), L'b', 0};
    check(wideToUtf8(unpairedHigh).empty(), "unpaired high surrogate");
    const wchar_t unpairedLow[] = {wchar_t(0xDC00), 0};
    check(wideToUtf8(unpairedLow).empty(), "unpaired low surrogate");
    const wchar_t sprout[] = {wchar_t(0xD83C), wchar_t(0xDF31), 0};
    check(wideToUtf8(sprout) == "\xF0\x9F\x8C\xB1", "surrogate pair");
    check(wideToUtf8(L"\u00F1and\u00FA") == "\xC3\xB1" "and\xC3\xBA", "non-ASCII letters");
    const std::wstring long40000(40000, L'a');
    check(wideToUtf8(long40000.c_str()) == std::string(32767, 'a'), "40000 units are cut at 32767");

    const std::vector<std::string> split =
        collectEntryArguments(L"C:\\Verdanel\\verdanel.exe \"dos palabras\" \u00F1and\u00FA verdanel://join?token=1");
    check(split == std::vector<std::string>{"dos palabras", "\xC3\xB1" "and\xC3\xBA", "verdanel://join?token=1"},
          "split command line");
    check(collectEntryArguments(L"\"C:\\Program Files\\Verdanel\\verdanel.exe\"").empty(), "program path alone");
    check(collectEntryArguments(nullptr).empty(), "no command line");

    for (const std::string& argument : collectEntryArguments()) std::printf("arg:%s\n", hex(argument).c_str());
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
