// glyphmint-cli's other outputs through the real program: the output path's
// extension decides the format, and what a format cannot hold is refused or
// named. Files read back by the tests' own .icns reader and the platform's
// PNG decoder (WIC).
#include "support/Harness.h"
#include "support/IcnsRead.h"
#include "support/IcoDirectory.h"
#include "support/WicDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CliOutputs : public ::testing::Test {
protected:
    gmtest::TempDir temp;
    std::wstring logo;

    void SetUp() override {
        // A logo twice as wide as high with soft alpha on the left.
        logo = temp.File(L"logo.png");
        ASSERT_TRUE(gmtest::WritePicture(logo, 200, 100, [](int x, int y) {
            const uint32_t alpha = x < 50 ? 5 * static_cast<uint32_t>(x) : 255;
            return alpha << 24 | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(2 * y) << 8 | 0x40u;
        }));
    }

    gmtest::ProgramRun Run(const std::vector<std::wstring> &args) {
        return gmtest::RunProgram(gmtest::ProgramBeside(L"glyphmint-cli.exe"), args);
    }

    std::vector<uint8_t> Bytes(const std::wstring &path) {
        const std::string file = gmtest::ReadFileBytes(path);
        return {file.begin(), file.end()};
    }
};

} // namespace

TEST_F(CliOutputs, IcnsHoldsEverySideAndIts256IsTheIcosPngStored256) {
    const std::wstring icns = temp.File(L"app.icns"), ico = temp.File(L"app.ico");
    const gmtest::ProgramRun run = Run({logo, icns, L"-f", L"16,32,64,128,256,512,1024@32", L"--smooth"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << gmtest::Narrow(run.err);
    EXPECT_EQ(run.err, L"");
    const std::vector<gmtest::ReadElement> elements = gmtest::ReadIcns(Bytes(icns));
    std::vector<std::string> types;
    for (const gmtest::ReadElement &e : elements) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<std::string>{"icp4", "icp5", "icp6", "ic07", "ic08", "ic09", "ic10", "ic11", "ic12",
                                               "ic13", "ic14"}));
    const UINT sides[] = {16, 32, 64, 128, 256, 512, 1024, 32, 64, 256, 512};
    for (size_t i = 0; i < elements.size() && i < std::size(sides); ++i) {
        UINT w = 0, h = 0;
        EXPECT_FALSE(gmtest::DecodePng(elements[i].data.data(), static_cast<uint32_t>(elements[i].data.size()), w, h)
                         .empty());
        EXPECT_EQ(w, sides[i]) << elements[i].type;
        EXPECT_EQ(h, sides[i]) << elements[i].type;
    }

    const gmtest::ProgramRun icoRun = Run({logo, ico, L"-f", L"256@32", L"--smooth", L"--png-256"});
    ASSERT_EQ(icoRun.exitCode, 0u) << gmtest::Narrow(icoRun.err);
    const std::vector<gmtest::IcoEntry> entries = gmtest::ReadIcoDirectory(gmtest::ReadFileBytes(ico));
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_GE(elements.size(), 5u);
    EXPECT_EQ(elements[4].data, entries[0].image) << "ic08 is the .ico's PNG-stored 256, byte for byte";
}

TEST_F(CliOutputs, WhatAFormatCannotHoldIsNamedOrRefused) {
    const std::wstring icns = temp.File(L"app.icns"), ico = temp.File(L"app.ico");
    const gmtest::ProgramRun mixed = Run({logo, icns, L"-f", L"16,48@32", L"-f", L"32@24"});
    EXPECT_EQ(mixed.exitCode, 0u);
    EXPECT_EQ(mixed.err, L"glyphmint-cli: \"" + icns +
                             L"\" was written without the images an .icns file cannot hold: 48x48 at 32 bits, 32x32 "
                             L"at 24 bits (it holds 32-bit images of 16, 32, 64, 128, 256, 512 or 1024 pixels "
                             L"square)\n");
    ASSERT_TRUE(DeleteFileW(icns.c_str()));

    const struct {
        const char *why;
        std::vector<std::wstring> args;
        std::wstring err;
    } refused[] = {
        {"only 24-bit rows in an .icns",
         {logo, icns, L"-f", L"16,32@24"},
         L"cannot write \"" + icns +
             L"\": an .icns file holds 32-bit images of 16, 32, 64, 128, 256, 512 or 1024 pixels square, and none was "
             L"given; nothing was written"},
        {"a side over 256 in an .ico",
         {logo, ico, L"-f", L"16,512@32"},
         L"cannot write \"" + ico +
             L"\": an .ico file holds images of at most 256x256 pixels, not the 512x512 image at 32 bits; nothing was "
             L"written (.icns, --png-dir and --store-assets hold it)"},
        {"300 would have been written as 44", {logo, ico, L"-f", L"300x16@8"}, L""},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.why);
        const gmtest::ProgramRun run = Run(c.args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2u);
        if (!c.err.empty()) EXPECT_EQ(run.err, L"glyphmint-cli: " + c.err + L"\n");
        EXPECT_EQ(gmtest::FolderEntries(temp.Path()), std::vector<std::wstring>{L"logo.png"});
    }
}
