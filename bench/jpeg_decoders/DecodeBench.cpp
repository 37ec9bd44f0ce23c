// Times one decode of a JPEG file under Windows (or Wine) and prints the
// process's peak working set: libjpeg-turbo at 1/N, or stb_image (whole only).
//
//   jpeg_decoders_bench PICTURE.jpg turbo N     N = 1, 2, 4, 8
//   jpeg_decoders_bench PICTURE.jpg stb
#include "TurboDecode.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

double Milliseconds() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const std::wstring decoder = argc > 2 ? argv[2] : L"";
    const int denominator = argc > 3 ? _wtoi(argv[3]) : 1;
    if (argc < 3 || (decoder != L"stb" && (decoder != L"turbo" || (denominator != 1 && denominator != 2 &&
                                                                    denominator != 4 && denominator != 8)))) {
        std::fputs("usage: jpeg_decoders_bench PICTURE.jpg turbo 1|2|4|8 | stb\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::vector<unsigned char> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok || read != bytes.size()) return 1;

    const double started = Milliseconds();
    unsigned width = 0, height = 0;
    unsigned char *pixels;
    if (decoder == L"turbo") {
        pixels = TurboDecode(bytes.data(), bytes.size(), denominator, 200'000'000, &width, &height);
    } else {
        int w = 0, h = 0, channels = 0;
        pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 3);
        width = static_cast<unsigned>(w);
        height = static_cast<unsigned>(h);
    }
    const double took = Milliseconds() - started;
    if (!pixels) {
        std::puts("the decoder failed");
        return 1;
    }
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("%ls 1/%d: %ux%u, %.1f ms, peak working set %.1f MB\n", decoder.c_str(), denominator, width, height,
                took, static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0));
    std::free(pixels);
    return 0;
}
