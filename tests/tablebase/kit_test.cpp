// The kit's own pieces: table names, the index functions, the scale conversion, the e.p. square handed
// to the library and the table numbers for material as it stands and with the colours exchanged.
#include <cstring>

#include "tablebase/kit/tbkit.h"
#include "tablebase/kit/tblibrary.h"
#include "tb_fixture.h"

namespace {

TEST(TbTableName, ReadsMaterialAndRefusesOtherNames) {
    // Names run king, first side's men, king, second side's men, and at most five men fit. The
    // refused ones lack a man, a second king or a leading k, hold a third king or an unknown
    // letter, or count six men.
    struct Case {
        const char* name;
        bool ok;
        int men;
        // Pawn, knight, bishop, rook, queen of the first side, then the same five for the second:
        // krkn sets entries 3 and 6.
        int counters[10];
    };
    const Case cases[] = {
        {"kqk", true, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"kpk", true, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"krkn", true, 4, {0, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
        {"kbnkp", true, 5, {0, 1, 1, 0, 0, 1, 0, 0, 0, 0}},
        {"knbkp", true, 5, {0, 1, 1, 0, 0, 1, 0, 0, 0, 0}},
        {"kk", false, 0, {}},
        {"kq", false, 0, {}},
        {"qkk", false, 0, {}},
        {"kqkk", false, 0, {}},
        {"kxk", false, 0, {}},
        {"kqqqqk", false, 0, {}},
        {"kppkpp", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TbTable t;
        ASSERT_EQ(t.SetName(c.name, static_cast<int>(std::strlen(c.name))), c.ok);
        // After a refusal the other fields are not looked at.
        if (!c.ok) continue;
        EXPECT_STREQ(t.name, c.name);
        EXPECT_EQ(t.men, c.men);
        EXPECT_EQ(std::memcmp(t.counters, c.counters, sizeof t.counters), 0);
        // Both kings are left out of the count, so kbnkp gives 5 - 2 = 3.
        EXPECT_EQ(t.indCalc[0].count, c.men - 2);
    }
}

TEST(TbIndexer, PacksAndUnpacksSquaresMirroredWhenInverted) {
    TbTable t;
    ASSERT_TRUE(t.SetName("krpkb", 5));
    // Squares by slot, with a1 = 0 and h8 = 63. Unused slots also hold 0, so the value alone does
    // not tell an empty slot from a man on a1.
    int white[16] = {}, black[16] = {};
    white[15] = 4;   // e1
    white[9] = 0;    // rook a1: a square numbered 0 must survive the packing
    white[0] = 12;   // pawn e2
    black[15] = 60;  // e8
    black[6] = 63;   // bishop h8
    const TbIndexer& ix = t.indCalc[1];
    struct Case {
        int ep, invert;
        int wk, bk, sq[3], epOut;
    };
    // Inverting mirrors the ranks (square ^ 56) and leaves each man with its side: the white king
    // on 4 comes back as 60, still in wk. The e.p. pawn is mirrored too, 36 to 28, but the mark
    // for no e.p. stays 127.
    const Case cases[] = {
        {TB_NO_EP, 0, 4, 60, {12, 0, 63}, 127},  // men in counter order: white pawn, white rook, black bishop
        {28, 0, 4, 60, {12, 0, 63}, 28},
        {TB_NO_EP, 1, 60, 4, {52, 56, 7}, 127},
        {36, 1, 60, 4, {52, 56, 7}, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ep " << c.ep << " invert " << c.invert);
        int wk, bk, sq[3], ep;
        ix.Split(ix.Calc(white, black, c.ep, c.invert), wk, bk, sq, ep);
        EXPECT_EQ(wk, c.wk);
        EXPECT_EQ(bk, c.bk);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sq[i], c.sq[i]) << i;
        EXPECT_EQ(ep, c.epOut);
    }
}

TEST(TbScale, LongValuesOnTheByteScale) {
    struct Case {
        int value, byte;
    };
    // Wins lose 32640 and losses gain it: 32765 becomes 125, -32641 becomes -1. Values between
    // these bands and 0, or beyond them, give 127, so 32640 cannot pass for the draw value 0.
    const Case cases[] = {
        {0, 0},         {32766, 126},   {32765, 125},  {32641, 1},  {32640, 127}, {30000, 127},
        {-32766, -126}, {-32765, -125}, {-32641, -1},  {-32640, 127}, {-1, 127},  {32767, 127},
        {-32767, 127},
    };
    for (const Case& c : cases) EXPECT_EQ(TbLongToByte(c.value), c.byte) << c.value;
}

TEST(TbLibraryEp, SquarePassedOverByThePawn) {
    struct Case {
        int pawn;
        unsigned library;
    };
    // e4 after e2e4 -> e3; d5 after d7d5 -> d6; a4 -> a3; h5 -> h6; no pawn or a square off ranks 4/5 -> none.
    const Case cases[] = {{28, 20}, {35, 43}, {24, 16}, {39, 47}, {TB_NO_EP, tb_NOSQUARE}, {20, tb_NOSQUARE},
                          {44, tb_NOSQUARE}, {0, tb_NOSQUARE}};
    for (const Case& c : cases) EXPECT_EQ(TbLibraryEpSquare(c.pawn), c.library) << c.pawn;
}

// These lookups need open tables, unlike the tests above.
class TbKitTest : public tbtest::TablebaseTest {};

TEST_F(TbKitTest, TableNumbersForMaterialAsItStandsAndExchanged) {
    const int kqk[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const int kkq[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const int kpk[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int kqkr[10] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int kk[10] = {};
    const int t = IDescFindFromCounters(kqk);
    ASSERT_GT(t, 0);
    EXPECT_STREQ(TbTableAt(t)->name, "kqk");
    // The sign carries the colours: a negative number is the same table with the sides exchanged,
    // so kkq needs no table of its own.
    EXPECT_EQ(IDescFindFromCounters(kkq), -t);
    EXPECT_GT(IDescFindFromCounters(kpk), 0);
    EXPECT_NE(IDescFindFromCounters(kpk), t);
    EXPECT_EQ(IDescFindFromCounters(kqkr), 0);
    EXPECT_EQ(IDescFindFromCounters(kk), 0);
    EXPECT_EQ(TbTableCount(), 5);
    EXPECT_EQ(TbScheme(), 4);
    // Numbers start at 1, which leaves 0 free to mean no table.
    for (int n = 1; n <= TbTableCount(); ++n) {
        EXPECT_TRUE(FRegisteredFun(n, 0)) << n;
        EXPECT_TRUE(FRegisteredFun(n, 1)) << n;
        EXPECT_NE(PfnIndCalcFun(n, 0), nullptr);
    }
    // Numbers just outside the range, and a second argument other than 0 or 1, must be turned down
    // by the lookups themselves.
    EXPECT_FALSE(FRegisteredFun(0, 0));
    EXPECT_FALSE(FRegisteredFun(TbTableCount() + 1, 0));
    EXPECT_FALSE(FRegisteredFun(1, 2));
    EXPECT_EQ(PfnIndCalcFun(TbTableCount() + 1, 0), nullptr);
    EXPECT_EQ(L_TbtProbeTable(TbTableCount() + 1, 0, 0), L_TB_NO_RESULT);
}

}  // namespace
