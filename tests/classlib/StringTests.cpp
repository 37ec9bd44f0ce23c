/*
 * Checks CString's printf-like formatting with wide strings and what a failed resource load leaves
 * behind.
 */
#include "classlib/String.h"

#include <gtest/gtest.h>

TEST(CStringTest, FormatTakesWideStringsForPercentS) {
    EXPECT_EQ(CString::Formatted(L"%s\\%s", L"C:\\dir", L"Glyphmint.ico"), L"C:\\dir\\Glyphmint.ico");
    EXPECT_EQ(CString::Formatted(L"%d x %d, %ls", 16, 32, L"wide"), L"16 x 32, wide");
    EXPECT_EQ(CString::Formatted(L"Unknown Error (%d) occurred.", 17), L"Unknown Error (17) occurred.");
}

TEST(CStringTest, FormatGrowsPastItsFirstBuffer) {
    // With the two brackets the result has 5002 characters, and none may be cut off.
    const std::wstring longText(5000, L'x');
    EXPECT_EQ(CString::Formatted(L"<%s>", longText.c_str()), L"<" + longText + L">");
}

TEST(CStringTest, MissingStringResourceLeavesItEmpty) {
    // Starts with text, so that a failed load which kept the old value would show.
    CString s(L"old");
    EXPECT_FALSE(s.LoadString(65000));
    EXPECT_TRUE(s.empty());
}
