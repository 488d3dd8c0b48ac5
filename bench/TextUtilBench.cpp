// Natural ordering against the platform's logical string order, and the INI text parser
// against the platform's private-profile reads, measured side by side in one run.
#include <windows.h>
#include <shlwapi.h>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "module/IniParser.h"
#include "module/NaturalCompare.h"

namespace {

using bench::Time;

std::vector<std::wstring> MakeNames(size_t count) {
    static const wchar_t* const kStems[] = {L"第%d集 %ls", L"Episode %d - %ls", L"%ls (%d)", L"ep.%d %ls HD",
                                            L"新闻联播 %d.%ls"};
    static const wchar_t* const kWords[] = {L"Alpha", L"beta", L"Gamma", L"高清", L"part 2", L"v1.05"};
    // The seed is fixed, and the standard fixes the sequence of std::mt19937, so each run sorts
    // the same names and ratios from different runs can be compared.
    std::mt19937 random(12345);
    std::vector<std::wstring> names;
    names.reserve(count);
    wchar_t text[128];
    for (size_t i = 0; i < count; ++i) {
        const unsigned stem = random() % 5;
        // Numbers run from 0 to 1999 without padding, so they have one to four digits. That gives
        // pairs such as "Episode 9" and "Episode 10", where numeric order and character order
        // disagree.
        const int number = static_cast<int>(random() % 2000);
        const wchar_t* word = kWords[random() % 6];
        // The stem at index 2 is the one format that takes the word before the number. The
        // arguments must follow the chosen format, or swprintf would read the integer as a string
        // pointer.
        if (stem == 2) swprintf(text, 128, kStems[stem], word, number);
        else swprintf(text, 128, kStems[stem], number, word);
        names.emplace_back(text);
    }
    return names;
}

constexpr int kPairs = 5;

void BenchSort() {
    const std::vector<std::wstring> names = MakeNames(100000);
    const bench::Ratio r = bench::PairedRatio(
        kPairs,
        [&] {
            // The copy is made before Time starts, so it is not measured, and each run starts from
            // the unsorted list instead of the previous run's result.
            std::vector<std::wstring> v = names;
            return Time([&] {
                std::sort(v.begin(), v.end(), [](const std::wstring& x, const std::wstring& y) {
                    // std::sort needs a strict ordering, so equal names must answer false, as they
                    // do with "< 0". Equal names are certain here: 5 stems, 2000 numbers and 6
                    // words give at most 60,000 different names for 100,000 entries.
                    return NaturalCompare(x.c_str(), y.c_str()) < 0;
                });
            });
        },
        [&] {
            std::vector<std::wstring> v = names;
            return Time([&] {
                std::sort(v.begin(), v.end(), [](const std::wstring& x, const std::wstring& y) {
                    return StrCmpLogicalW(x.c_str(), y.c_str()) < 0;
                });
            });
        });
    bench::PrintRatio("sort 100,000 names: NaturalCompare / StrCmpLogicalW", r, "<= 0.2");
}

void BenchIni() {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // With 0 as the unique number, the call itself creates the file, so CREATE_ALWAYS below
    // truncates an existing one. The full path matters to GetPrivateProfileStringW, which looks
    // for a bare file name in the Windows folder.
    GetTempFileNameW(folder, L"ini", 0, path);
    std::string text;
    const int kSections = 100, kKeys = 100;
    for (int s = 0; s < kSections; ++s) {
        text += "[Section" + std::to_string(s) + "]\r\n";
        // The value is different for each key in the file, so an answer taken from the wrong
        // section shows up. Section12 with Key34 holds "value 1234", from 12 * 100 + 34.
        for (int k = 0; k < kKeys; ++k) text += "Key" + std::to_string(k) + "=value " + std::to_string(s * kKeys + k) + "\r\n";
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);

    std::vector<std::pair<std::wstring, std::wstring>> lookups;
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i) {
        lookups.emplace_back(L"Section" + std::to_wstring(random() % kSections), L"Key" + std::to_wstring(random() % kKeys));
    }
    // Both sides read the same file from disk and answer every lookup; the parser's side
    // includes reading and parsing the file.
    std::wstring parsedAnswers, profileAnswers;
    const bench::Ratio r = bench::PairedRatio(
        kPairs,
        [&] {
            // Cleared before the clock starts, so that after several pairs the string holds the
            // answers of one run only.
            parsedAnswers.clear();
            return Time([&] {
                std::string bytes;
                HANDLE in = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                bytes.resize(GetFileSize(in, nullptr));
                DWORD read = 0;
                ReadFile(in, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
                CloseHandle(in);
                IniDocument* doc = ParseIniText(bytes.data(), bytes.data() + read, kIniDetectEncoding);
                wchar_t value[260];
                for (const auto& l : lookups) {
                    // The returned length tells append how much of the buffer to take, so an
                    // answer adds its characters without the terminator. Both sides build their
                    // strings the same way, which lets one comparison cover all 10,000 answers.
                    parsedAnswers.append(value, GetIniString(doc, l.first.c_str(), l.second.c_str(), L"", value, 260));
                }
                FreeIniDocument(doc);
            });
        },
        [&] {
            profileAnswers.clear();
            return Time([&] {
                wchar_t value[260];
                for (const auto& l : lookups) {
                    profileAnswers.append(
                        value, GetPrivateProfileStringW(l.first.c_str(), l.second.c_str(), L"", value, 260, path));
                }
            });
        });
    DeleteFileW(path);
    bench::PrintRatio("10,000 INI lookups: parser / GetPrivateProfileStringW", r, "<= 0.01");
    // Compares the last run of each side. A difference is printed but does not change the exit
    // code.
    if (parsedAnswers != profileAnswers) std::printf("  the two sides gave different answers!\n");
}

}  // namespace

int main() {
    BenchSort();
    BenchIni();
    return 0;
}
