/*
 * Checks FontTable for all 128 codes. Both tests load the drawings with readDesigns, and the keys
 * of that map divide the codes: a code with a drawing is compared with it cell by cell, and a code
 * without one must hold a short placeholder. The expected totals, 72 and 56, add up to 128.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "font_designs.h"
#include "raster/font.h"

namespace {

using fontDesigns::Design;
using fontDesigns::readDesigns;

TEST(FontTable, DesignedGlyphsMatchTheirDrawings) {
    const std::map<int, Design> table = readDesigns();
    ASSERT_EQ(table.size(), 72u);
    for (const auto& entry : table) {
        const int code = entry.first;
        const Design& d = entry.second;
        const std::string glyph = FontTable[code];
        // Stops the test on a wrong length, before substr could start past the end.
        ASSERT_EQ(glyph.size(), 64u) << code;
        // The first eight characters are a header, so drawing row j starts at 8 * j. A glyph of
        // width 5 starts with 58000000.
        EXPECT_EQ(glyph.substr(0, 8), std::to_string(d.width) + "8000000") << code;
        for (int j = 1; j <= 7; ++j) {
            std::string expected = d.rows[j - 1];
            ASSERT_EQ(static_cast<int>(expected.size()), d.width) << code;
            for (char& cell : expected) {
                cell = cell == '#' ? '1' : '0';
            }
            expected.append(8 - d.width, '0');
            EXPECT_EQ(glyph.substr(8 * j, 8), expected) << code << " row " << j;
        }
    }
}

TEST(FontTable, EveryOtherCodeHoldsItsPlaceholder) {
    const std::map<int, Design> table = readDesigns();
    const std::string blankAfter[] = {"34", "37", "92", "96", "124", "126", "127"};
    int placeholders = 0;
    for (int code = 0; code < 128; ++code) {
        if (table.count(code) != 0) {
            continue;
        }
        ++placeholders;
        std::string expected = std::to_string(code);
        // Codes below 33 hold only their number, as in "10".
        if (code >= 33) {
            bool blank = false;
            for (const auto& b : blankAfter) {
                blank = blank || b == expected;
            }
            expected += blank ? ' ' : static_cast<char>(code);
        }
        EXPECT_EQ(std::string(FontTable[code]), expected) << code;
    }
    EXPECT_EQ(placeholders, 56);
    EXPECT_STREQ(FontTable[33], "33!");
    EXPECT_STREQ(FontTable[10], "10");
    EXPECT_STREQ(FontTable[92], "92 ");
}

}  // namespace
