// Big memory of the row stores: what is held for later takers (pooled and prepared ahead) stays
// within its bounds whatever sizes a store asks for, and a piece given back cannot be read
// unseen under AddressSanitizer.
#include "platform/ado/BigMemory.h"
#include "platform/ado/RowStore.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t kMB = 1024 * 1024;

size_t HeldInAll()
{
    const tv::ado::BigMemoryHeld held = tv::ado::HeldBigMemory();
    return held.pooled + held.prepared;
}

// Long values, each a chunk of its own, in six sizes each asked for twice: none of them is a size
// the store asks for again, so nothing is prepared for them.
TEST(AdoBigMemory, LongValuesOfManySizesGetNothingPreparedAhead)
{
    tv::ado::WaitForPreparedMemory();
    const size_t before = HeldInAll();
    tv::ado::RowStore store;
    store.columns.resize(1);
    for (int pages = 1; pages <= 6; ++pages) {
        for (int twice = 0; twice < 2; ++twice) {
            const QString text(static_cast<qsizetype>(pages * kMB - 64), QChar(static_cast<char16_t>(u'0' + pages)));  // 2 bytes a unit
            store.PutText(*store.NewRow(), text);
        }
    }
    tv::ado::WaitForPreparedMemory();
    EXPECT_LE(tv::ado::HeldBigMemory().prepared, tv::ado::kMaxPrepared);
    EXPECT_LE(HeldInAll(), before + tv::ado::kMaxPrepared);
    for (long row = 0; row < store.rows; ++row) {
        const QString text = store.At(row, 0).BstrText();
        EXPECT_EQ(text.size(), static_cast<qsizetype>((row / 2 + 1) * kMB - 64));
        EXPECT_EQ(text.back(), QChar(static_cast<char16_t>(u'0' + row / 2 + 1)));
    }
}

// A size the caller will ask for again is prepared ahead, no further than the cap allows: of
// 14 MB pieces, one.
TEST(AdoBigMemory, ASizeAskedForAgainIsPreparedWithinTheCap)
{
    constexpr size_t kPiece = 14 * kMB;  // no other test asks for this size
    tv::ado::WaitForPreparedMemory();
    if (tv::ado::HeldBigMemory().prepared + kPiece > tv::ado::kMaxPrepared)
        GTEST_SKIP() << "memory prepared for an earlier test in this process fills the cap";
    const size_t before = HeldInAll();
    void* first = tv::ado::AllocateBig(kPiece, tv::ado::NextAsk::SameSize);
    tv::ado::WaitForPreparedMemory();
    // (prepared, or pooled once nobody asked for a second)
    EXPECT_EQ(HeldInAll(), before + kPiece);
    void* second = tv::ado::AllocateBig(kPiece, tv::ado::NextAsk::Unknown);
    EXPECT_NE(second, first);
    static_cast<char*>(second)[kPiece - 1] = 1;
    tv::ado::FreeBig(first, kPiece);
    tv::ado::FreeBig(second, kPiece);
}

#ifdef TV_ADDRESS_SANITIZER
// A pooled piece is poisoned until it is taken again: a read through the pointer its owner gave
// back is reported.
TEST(AdoBigMemoryDeathTest, ReadingAPieceGivenBackIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kPiece = 4 * kMB;
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(tv::ado::AllocateBig(kPiece));
            p[0] = 1;
            tv::ado::FreeBig(const_cast<char*>(p), kPiece);
            [[maybe_unused]] const char after = p[100];
        },
        "use-after-poison");
}
#endif

} // namespace
