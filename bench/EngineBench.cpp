// Times the icon engine on a large picture: a generated 4000 x 3000 32-bit
// picture becomes the six square sizes at all six depths plus a 256 x 256
// image at 32 bits, written as one .ico. Prints the time of each stage and the
// process's peak memory.
//
//   engine_bench [output.ico]     (default: a file in the temp folder, removed after)
#include "classlib/Handles.h"
#include "icon/IconEngine.h"

#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr COLORREF kTransparent = RGB(255, 0, 255); // the program's default transparent colour
const int kSizes[] = {16, 20, 24, 32, 64, 128};
const int kDepths[] = {1, 4, 8, 16, 24, 32};

class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Milliseconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_;
    LARGE_INTEGER start_;
};

// Gradients crossed by a texture, with magenta tiles for the mask to find.
gm::Bitmap GeneratePicture() {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kPictureWidth;
    bmi.bmiHeader.biHeight = -kPictureHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    gm::Bitmap picture(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture) return picture;
    auto *px = static_cast<uint32_t *>(bits);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            uint32_t c;
            if ((x / 250 + y / 250) % 5 == 0) {
                c = 0xFF00FF;
            } else {
                const uint32_t r = static_cast<uint32_t>(x) * 255 / kPictureWidth;
                const uint32_t g = static_cast<uint32_t>(y) * 255 / kPictureHeight;
                const uint32_t b = static_cast<uint32_t>((x ^ y) & 0xFF);
                c = (r << 16) | (g << 8) | b;
            }
            px[static_cast<size_t>(y) * kPictureWidth + x] = c;
        }
    GdiFlush();
    return picture;
}

std::wstring OutputPath(int argc, char **argv) {
    if (argc > 1) {
        const int n = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
        std::wstring path(static_cast<size_t>(n > 0 ? n : 1), L'\0');
        MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path.data(), n);
        path.resize(wcslen(path.c_str()));
        return path;
    }
    wchar_t folder[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder) + L"glyphmint-engine-bench-" + std::to_wstring(GetCurrentProcessId()) + L".ico";
}

} // namespace

int main(int argc, char **argv) {
    std::printf("Glyphmint icon engine benchmark, %d-bit build\n", static_cast<int>(8 * sizeof(void *)));
    Stopwatch total;

    Stopwatch generate;
    const gm::Bitmap picture = GeneratePicture();
    if (!picture) {
        std::printf("could not create the %dx%d picture\n", kPictureWidth, kPictureHeight);
        return 1;
    }
    std::printf("%-38s %9.1f ms\n", "generate 4000x3000 32-bit picture", generate.Milliseconds());

    {
        // The first display DC makes Wine load its display driver: timed apart from the read.
        Stopwatch display;
        gm::MemoryDC dc(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
        std::printf("%-38s %9.1f ms\n", "first display DC", display.Milliseconds());
    }
    CIconEngine engine;
    Stopwatch read;
    const IconSource source = engine.ReadSource(picture.get());
    if (!source) {
        std::printf("could not read the picture\n");
        return 1;
    }
    std::printf("%-38s %9.1f ms\n", "read the picture (once)", read.Milliseconds());
    std::vector<IconImage> images;
    images.reserve(std::size(kSizes) * std::size(kDepths) + 1);
    char label[64];
    for (int bits : kDepths) {
        Stopwatch build;
        for (int size : kSizes) {
            images.emplace_back(size, size, bits);
            if (!engine.MakeIconImage(source, kTransparent, images.back())) {
                std::printf("could not build %dx%d at %d bits\n", size, size, bits);
                return 1;
            }
        }
        std::snprintf(label, sizeof label, "build 6 sizes (16..128) at %2d bits", bits);
        std::printf("%-38s %9.1f ms\n", label, build.Milliseconds());
    }
    {
        Stopwatch build;
        images.emplace_back(256, 256, 32);
        if (!engine.MakeIconImage(source, kTransparent, images.back())) {
            std::printf("could not build 256x256 at 32 bits\n");
            return 1;
        }
        std::printf("%-38s %9.1f ms\n", "build 256x256 at 32 bits", build.Milliseconds());
    }

    const std::wstring path = OutputPath(argc, argv);
    IconResource set;
    set.imageCount = static_cast<uint32_t>(images.size());
    set.images = images.data();
    uint64_t bytes = 6;
    for (const IconImage &img : images) bytes += 16 + img.imageSize;
    Stopwatch write;
    if (!engine.SaveIconFile(path.c_str(), set)) {
        std::printf("could not write %ls\n", path.c_str());
        return 1;
    }
    std::snprintf(label, sizeof label, "write %u images (%llu bytes)", set.imageCount,
                  static_cast<unsigned long long>(bytes));
    std::printf("%-38s %9.1f ms\n", label, write.Milliseconds());
    std::printf("%-38s %9.1f ms\n", "total", total.Milliseconds());

    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
        std::printf("peak working set %.1f MB, peak pagefile usage %.1f MB\n",
                    static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0),
                    static_cast<double>(pmc.PeakPagefileUsage) / (1024.0 * 1024.0));
    if (argc > 1)
        std::printf("written to %ls\n", path.c_str());
    else
        DeleteFileW(path.c_str());
    return 0;
}
