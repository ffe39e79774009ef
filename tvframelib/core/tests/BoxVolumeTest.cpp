// CBox, CPyramide and CBoxStack: sizes, shares of volume, operators and the stack.
#include "tvframelib/core/BoxVolume.h"

#include <gtest/gtest.h>

namespace {

void ExpectSize(const CBox& box, double length, double width, double height)
{
    EXPECT_DOUBLE_EQ(box.GetBaseLength(), length);
    EXPECT_DOUBLE_EQ(box.GetBaseWidth(), width);
    EXPECT_DOUBLE_EQ(box.GetHeight(), height);
}

TEST(BoxVolume, SizesAndShares)
{
    CBox box;
    ExpectSize(box, 1, 1, 1);
    box.SetSize(2, 5, 0);
    ExpectSize(box, 5, 2, 1);
    box.SetSize(-3, 4, -1);
    ExpectSize(box, 4, 1, 1);
    box.SetBaseWidth(-2);  // single fields are stored unchanged
    EXPECT_DOUBLE_EQ(box.GetBaseWidth(), -2);

    CBox b(10, 4, 6);
    EXPECT_DOUBLE_EQ(b.Volume(), 240);
    b.SetVolumeFullPercent(50);
    EXPECT_DOUBLE_EQ(b.GetPercentOfFreeSpace(), 50);
    EXPECT_DOUBLE_EQ(b.Volume(), 120);
    b.SetPercentOfFreeSpace(25);
    EXPECT_DOUBLE_EQ(b.GetVolumeFullPercent(), 75);
    EXPECT_DOUBLE_EQ(b.Volume(), 180);
    EXPECT_TRUE(b > 179);
    EXPECT_TRUE(b <= 180);
    EXPECT_TRUE(b == 180);
    EXPECT_FALSE(b < 180);
}

TEST(BoxVolume, Operators)
{
    CBox a(10, 4, 6);
    CBox small(3, 2, 2);
    EXPECT_EQ(a / small, 18);  // (4/3)(10/2) = 5, (4/2)(10/3) = 6; 6 * (6/2)
    EXPECT_DOUBLE_EQ(a % small, 24);
    EXPECT_EQ(small / a, 0);
    CBox flat(3, 2, 0);
    flat.SetHeight(0);
    EXPECT_EQ(a / flat, 0);  // a zero side counts nothing

    CBox c(5, 2, 3);
    c *= 4;
    ExpectSize(c, 5, 4, 6);
    CBox d(5, 2, 3);
    ExpectSize(d * 3, 5, 2, 9);

    CBox e(4, 3, 2);
    e += CBox(6, 1, 5);
    ExpectSize(e, 6, 3, 7);
    CBox f(4, 3, 2);
    CBox& same = f + CBox(2, 5, 1);  // the larger length 5, the larger width 3
    EXPECT_EQ(&same, &f);
    ExpectSize(f, 5, 3, 3);
    CBox h(4, 3, 2);
    h.SetBaseWidth(9);  // a width set above the length: SetSize puts the sides in order
    h + CBox(2, 1, 1);
    ExpectSize(h, 9, 4, 3);

    CBox g(4, 3, 5);
    g -= CBox(2, 2, 2);
    ExpectSize(g, 4, 3, 3);
    g - CBox(1, 1, 10);
    EXPECT_DOUBLE_EQ(g.GetHeight(), 1);  // 0 or less becomes 1
}

TEST(BoxVolume, Pyramid)
{
    CPyramide p(4, 4, 2, 2, 3);
    EXPECT_DOUBLE_EQ(p.Volume(), 28);
    p.SetVolumeFullPercent(50);
    EXPECT_DOUBLE_EQ(p.Volume(), 14);
    CPyramide q(4, 6, 0, 3, 3);
    EXPECT_DOUBLE_EQ(q.GetTopLength(), 3);
    EXPECT_DOUBLE_EQ(q.GetTopWidth(), 1);
    EXPECT_DOUBLE_EQ(q.GetBaseLength(), 6);

    // The box operators use the pyramid's own volume.
    const CBox& asBox = p;
    CPyramide copy = p;
    EXPECT_DOUBLE_EQ(copy.Volume(), 14);
    EXPECT_TRUE(asBox == 14);
    EXPECT_DOUBLE_EQ(CPyramide(4, 4, 4, 4, 3).Volume(), CBox(4, 4, 3).Volume());
}

TEST(BoxVolume, StackKeepsTheBoxesWithTheirOwner)
{
    CBox a, b, c;
    CBoxStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    stack.Push(&a);
    stack.Push(&b);
    {
        CBoxStack copy(stack);
        copy.Push(&c);
        EXPECT_EQ(copy.Pop(), &c);
        EXPECT_EQ(copy.Pop(), &b);
    }  // the copy's remaining node is released, not the original's
    CBoxStack assigned;
    assigned.Push(&c);
    assigned = stack;
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(assigned.Pop(), &b);
    EXPECT_EQ(assigned.Pop(), &a);
    EXPECT_EQ(assigned.Pop(), nullptr);
    stack.Push(&a);  // left on the stack: its destructor releases the node only
}

} // namespace
