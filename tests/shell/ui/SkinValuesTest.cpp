/*
 * Checks the colour conversions in SkinValues. VclColor maps a stored integer, VclColorByName maps
 * a colour identifier, and VclColorFromValue maps a FormValue. Each returns an optional: it is
 * empty for values no skin may use, but clNone and clDefault give a present, invalid QColor.
 */
#include "shell/ui/SkinValues.h"

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Known answers: streams keep TColor as 0x00BBGGRR (red in the low byte); system colours are
// 0x80000000 | index and, as signed 32-bit stream integers, negative: clBtnFace (index 15)
// is -2147483633 = 0x8000000F - 2^32 (python3 -c "print(0x8000000F - 2**32)").
TEST(SkinValues, IntegerColours)
{
    struct Case {
        qint64 stored;
        QColor expected;
    };
    // Red sits in the low byte: 0x00D0CCC2 gives red 0xC2, green 0xCC and blue 0xD0.
    const Case cases[] = {
        {0x00D0CCC2, QColor(0xC2, 0xCC, 0xD0)},  {0x000000FF, QColor(0xFF, 0, 0)},
        {0x00FF0000, QColor(0, 0, 0xFF)},        {16777215, QColor(0xFF, 0xFF, 0xFF)},
        {-2147483633, QColor(0xF0, 0xF0, 0xF0)}, // clBtnFace
        {-2147483643, QColor(0xFF, 0xFF, 0xFF)}, // clWindow (5)
        {-2147483640, QColor(0, 0, 0)},          // clWindowText (8)
        {0x8000000F, QColor(0xF0, 0xF0, 0xF0)},  // the same system colour written unsigned
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const auto colour = VclColor(c.stored);
        ASSERT_TRUE(colour);
        EXPECT_EQ(*colour, c.expected);
    }
    // clNone and clDefault yield a value that is present but holds an invalid QColor, unlike the
    // empty results that follow.
    EXPECT_FALSE(VclColor(0x1FFFFFFF)->isValid()) << "clNone";
    EXPECT_FALSE(VclColor(0x20000000)->isValid()) << "clDefault";
    EXPECT_FALSE(VclColor(0x01000000)) << "palette-relative colours are not used by skins";
    EXPECT_FALSE(VclColor(-2147483623)) << "index 25 names no system colour";
    // 0x100000000 does not fit in 32 bits and is rejected.
    EXPECT_FALSE(VclColor(0x100000000LL));
}

TEST(SkinValues, NamedColours)
{
    struct Case {
        const char *name;
        QRgb rgb;
    };
    const Case cases[] = {
        {"clRed", 0xFF0000},        {"clMaroon", 0x800000},  {"clNavy", 0x000080},    {"clTeal", 0x008080},
        {"clOlive", 0x808000},      {"clSilver", 0xC0C0C0},  {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0},
        {"clMoneyGreen", 0xC0DCC0}, {"clMedGray", 0xA0A0A4}, {"CLWHITE", 0xFFFFFF},   {"clBtnFace", 0xF0F0F0},
        {"clHighlight", 0x3399FF},  {"clInfoBk", 0xFFFFE1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto colour = VclColorByName(QString::fromLatin1(c.name));
        ASSERT_TRUE(colour);
        // The mask drops the alpha byte. CLWHITE shows that names are matched without regard to
        // case.
        EXPECT_EQ(colour->rgb() & 0xFFFFFF, c.rgb);
    }
    EXPECT_FALSE(VclColorByName(u"clChartreuse"));
    // Only an identifier is accepted; a quoted string holding the same name gives nothing.
    EXPECT_FALSE(VclColorFromValue(FormValue::fromString(QStringLiteral("clRed"))))
        << "a string is no colour";
    EXPECT_EQ(*VclColorFromValue(FormValue::fromIdent(QStringLiteral("clLime"))), QColor(0, 0xFF, 0));
}

} // namespace
