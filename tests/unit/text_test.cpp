/*
 * Checks drawText and drawHud by the pixels they light. The text travels through the global
 * TextBuffer: a test copies a terminated string there, calls drawText with a pen position and a
 * colour, and reads the lit pixels or their bounding box. The HUD tests set the pointer instead
 * and let drawHud supply its own texts. Tests that draw several cases clear the buffer between
 * them when each picture is judged alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "app/pointer.h"
#include "buffers.h"
#include "raster/text.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { takeBuffersAndClear(); }

    static void draw(const std::string& text, int32_t column, int32_t row) {
        // The extra byte is the terminator; without it drawText would run on into what an earlier,
        // longer text left behind.
        std::memcpy(TextBuffer, text.c_str(), text.size() + 1);
        drawText(column, row, 0, 0, 255);
    }
};

TEST_F(TextTest, EmptyTextDrawsNothing) {
    draw("", 10, 10);
    EXPECT_TRUE(litPixels().empty());
}

// A glyph moves the pen by its width plus one dark column: the one-column "i" puts the next glyph
// at column 2, and a space puts it at column 3.
TEST_F(TextTest, SpaceAdvancesThreeAndNarrowGlyphsOne) {
    draw("ii", 0, 0);
    EXPECT_EQ(litPixels(), (PixelList{{0, 2}, {2, 2}, {0, 4}, {2, 4}, {0, 5}, {2, 5}}));
    takeBuffersAndClear();
    draw(" i", 0, 0);
    EXPECT_EQ(litPixels(), (PixelList{{3, 2}, {3, 4}, {3, 5}}));
}

TEST_F(TextTest, GlyphRowsSixAndSevenAreDrawn) {
    draw("g", 0, 0);
    const PixelList lit = litPixels();
    EXPECT_EQ(lit, (PixelList{{1, 3}, {0, 4}, {2, 4}, {1, 5}, {2, 5}, {2, 6}, {1, 7}}));
}

// Three different values expose swapped components. With the pen on row 5, the glyph's first row
// lands on row 6.
TEST_F(TextTest, ColourIsPassedOn) {
    std::memcpy(TextBuffer, "l", 2);
    drawText(5, 5, 12, 34, 56);
    EXPECT_EQ(pixelAt(5, 6).red, 12);
    EXPECT_EQ(pixelAt(5, 6).green, 34);
    EXPECT_EQ(pixelAt(5, 6).blue, 56);
}

TEST_F(TextTest, HudLinesStayWithinTheirExtents) {
    struct Case {
        const char* text;
        int32_t column, row;
        Box box;
    };
    const Case cases[] = {
        {"Press ESC, MOUSE, or M.", 30, 230, {30, 231, 120, 236}},
        {"TARNIVER001", 1, 0, {1, 1, 46, 5}},
        {"MORVIK", 292, 0, {292, 1, 318, 5}},
        {"Tarnive", 145, 117, {145, 118, 169, 122}},
    };
    for (const Case& c : cases) {
        takeBuffersAndClear();
        draw(c.text, c.column, c.row);
        const Box box = litBox();
        EXPECT_GE(box.left, c.box.left) << c.text;
        EXPECT_GE(box.top, c.box.top) << c.text;
        EXPECT_LE(box.right, c.box.right) << c.text;
        EXPECT_LE(box.bottom, c.box.bottom) << c.text;
        EXPECT_FALSE(isLit(c.column, c.row)) << c.text;
    }
}

// The advance counts the glyph's designed width, not its last lit cell: columns 121 and 122 are
// dark, yet the pen stands at 123.
TEST_F(TextTest, PenEndsPastTheLastGlyphAndItsDarkColumn) {
    // An "i" appended to the key line lands on column 123, where the pen ends.
    draw("Press ESC, MOUSE, or M.i", 30, 100);
    EXPECT_TRUE(isLit(123, 102));
    EXPECT_TRUE(isLit(123, 104));
    for (int row = 0; row < 240; ++row) {
        for (int column = 121; column < 320; ++column) {
            if (column != 123) {
                EXPECT_FALSE(isLit(column, row)) << column << "," << row;
            }
        }
    }
}

TEST_F(TextTest, CodesWithoutAGlyphDrawNothingAndAdvanceNothing) {
    // Placeholder entries and codes 128..255 (a signed char reads them as negative).
    std::string codes;
    for (int code = 1; code < 256; ++code) {
        const bool designed = code == 32 || code == 40 || code == 41 || (code >= 44 && code <= 58) ||
                              code == 61 || (code >= 65 && code <= 90) || code == 94 ||
                              (code >= 97 && code <= 122);
        if (!designed) {
            codes.push_back(static_cast<char>(code));
        }
    }
    // Of codes 1 to 127, 72 have a design, which leaves 55; the other 128 are codes 128 to 255.
    // Code 0 is left out because it ends the text.
    ASSERT_EQ(codes.size(), 55u + 128u);
    for (char code : codes) {
        takeBuffersAndClear();
        // The "i" must stay at column 0, which shows that the code before it moved nothing, and
        // the code after it must add no pixel.
        const char text[] = {code, 'i', code, '\0'};
        std::memcpy(TextBuffer, text, sizeof text);
        drawText(0, 0, 255, 255, 255);
        EXPECT_EQ(litPixels(), (PixelList{{0, 2}, {0, 4}, {0, 5}})) << static_cast<int>(static_cast<unsigned char>(code));
    }
}

TEST_F(TextTest, TextRunningOverAnEdgeLosesOnlyTheCellsOutside) {
    draw("M", 317, 10);  // five columns: 317, 318, 319 drawn, 320 and 321 dropped
    const Box box = litBox();
    EXPECT_EQ(box.left, 317);
    EXPECT_EQ(box.right, 319);
    // Nothing wraps onto the next stored row.
    for (int row = 0; row < 240; ++row) {
        EXPECT_FALSE(isLit(0, row));
        EXPECT_FALSE(isLit(1, row));
    }
}

TEST_F(TextTest, FarOutsidePensDrawNothing) {
    // Near INT32_MAX, advancing the pen or adding a glyph row can overflow. The value -2147483407
    // is INT32_MIN + 241. The buffer is not cleared between positions, so a stray pixel from one
    // of them fails the final check.
    const int32_t positions[][2] = {{INT32_MAX, 10}, {INT32_MAX - 3, INT32_MAX - 3}, {INT32_MIN, INT32_MIN},
                                    {10, INT32_MAX}, {-2147483407, 10}, {10, -2147483407}};
    for (const auto& p : positions) {
        draw("Press ESC, MOUSE, or M.", p[0], p[1]);
    }
    EXPECT_TRUE(litPixels().empty());
}

TEST_F(TextTest, TextBufferIsLeftUnchanged) {
    std::memcpy(TextBuffer, "MORVIK", 7);
    drawText(0, 0, 1, 1, 1);
    EXPECT_STREQ(TextBuffer, "MORVIK");
}

class HudTest : public TextTest {};

TEST_F(HudTest, FourBlueTextsAndTheTitleAtThePointer) {
    pointerColumn = 160;
    pointerRow = 120;
    drawHud();
    // MORVIK is the last text drawHud puts in the buffer, so the title was drawn before it.
    EXPECT_STREQ(TextBuffer, "MORVIK");
    for (const auto& p : litPixels()) {
        const Rgb colour = pixelAt(p.first, p.second);
        EXPECT_EQ(colour.red, 0);
        EXPECT_EQ(colour.green, 0);
        EXPECT_EQ(colour.blue, 255);
    }
    // The title: "T" at column 145 row 118, and nothing of it left of 145 or right of 169.
    EXPECT_TRUE(isLit(145, 118));
    // Rows 100 to 139 hold the title alone; the other texts lie near the top and bottom edges.
    for (int row = 100; row < 140; ++row) {
        EXPECT_FALSE(isLit(144, row));
        EXPECT_FALSE(isLit(170, row));
    }
}

TEST_F(HudTest, TitleAtTheRightEdgeIsCutThere) {
    pointerColumn = 319;
    pointerRow = 120;
    drawHud();
    // The title starts 15 columns left of the pointer: 319 - 15 = 304. Its full extent would reach
    // column 328, so the part from 320 on is dropped.
    EXPECT_TRUE(isLit(304, 118));
    for (int row = 100; row < 140; ++row) {
        for (int column = 0; column < 304; ++column) {
            EXPECT_FALSE(isLit(column, row)) << column << "," << row;
        }
    }
}

TEST_F(HudTest, PointerFarOutsideDrawsNoTitle) {
    // The baseline picture has the title far above the buffer, leaving the three fixed texts. Each
    // extreme pointer must give the same pixels, even where taking 15 from INT32_MIN does not fit
    // 32 bits.
    std::memset(FrameBuffer, 0, frameBytes);
    pointerColumn = 0;
    pointerRow = -1000;
    drawHud();
    const PixelList withoutTitle = litPixels();
    const int32_t pointers[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MIN + 240, -2147483407},
                                   {160, INT32_MIN}, {INT32_MAX, 120}};
    for (const auto& p : pointers) {
        takeBuffersAndClear();
        pointerColumn = p[0];
        pointerRow = p[1];
        drawHud();
        EXPECT_EQ(litPixels(), withoutTitle) << p[0] << "," << p[1];
    }
}

}  // namespace
