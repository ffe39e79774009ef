// CBox, CPyramide and CBoxStack (see BoxVolume.h).
#include "tvframelib/core/BoxVolume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Substitutes 1 for zero and negative measures, so sizes set through SetSize cannot produce a zero
// or negative volume.
double PositiveOrOne(double v)
{
    return v <= 0 ? 1.0 : v;
}

// A quotient truncated to a whole number (0 for a zero divisor or a non-number).
double WholeQuotient(double a, double b)
{
    if (b == 0)
        return 0;
    const double q = std::trunc(a / b);
    return std::isfinite(q) ? q : 0;
}

} // namespace

// ---- CBox -------------------------------------------------------------------------------------

CBox::CBox() = default;

CBox::CBox(double a, double b, double height)
{
    SetSize(a, b, height);
}

CBox::~CBox() = default;

void CBox::SetSize(double a, double b, double height)
{
    // Both values are corrected before they are ordered: sides -5 and 3 become 1 and 3, so the
    // length is 3 and the width 1.
    a = PositiveOrOne(a);
    b = PositiveOrOne(b);
    m_dBaseLength = std::max(a, b);
    m_dBaseWidth = std::min(a, b);
    m_dHeight = PositiveOrOne(height);
}

void CBox::SetVolumeFullPercent(double percent)
{
    m_dFullPercent = percent;
    m_dEmptyPercent = 100 - percent;
}

void CBox::SetPercentOfFreeSpace(double percent)
{
    m_dEmptyPercent = percent;
    m_dFullPercent = 100 - percent;
}

double CBox::GetTheVolume(double v) const
{
    // The full percent decides whenever it is not 100: with 40 percent full, a volume of 200
    // counts as 80.
    if (m_dFullPercent != 100)
        return v * m_dFullPercent / 100;
    if (m_dEmptyPercent == 0)
        return v;
    return v * (100 - m_dEmptyPercent) / 100;
}

double CBox::Volume() const
{
    return GetTheVolume(m_dBaseLength * m_dBaseWidth * m_dHeight);
}

CBox& CBox::operator+(const CBox& other)
{
    // SetSize leaves the percents alone, so the result keeps this box's usable share and ignores
    // the other's. 4 x 3 x 2 with 5 x 2 x 1 gives 5 x 3 x 3.
    SetSize(std::max(m_dBaseLength, other.m_dBaseLength), std::max(m_dBaseWidth, other.m_dBaseWidth),
            m_dHeight + other.m_dHeight);
    return *this;
}

CBox& CBox::operator+=(const CBox& other)
{
    return *this + other;
}

CBox& CBox::operator-(const CBox& other)
{
    // Heights of 5 and 7 leave -2, which SetSize turns into 1. The absolute values matter because
    // the single-field setters can store negative measures.
    SetSize(std::max(m_dBaseLength, std::fabs(other.m_dBaseLength)),
            std::max(m_dBaseWidth, std::fabs(other.m_dBaseWidth)),
            m_dHeight - std::fabs(other.m_dHeight));
    return *this;
}

CBox& CBox::operator-=(const CBox& other)
{
    return *this - other;
}

CBox& CBox::operator*(int n)
{
    // For an even n, 3 x 2 x 1 times 4 gives sides 3 and 4 and height 2; SetSize then makes 4 the
    // length. An n of 0 takes this branch too, and its zero height becomes 1.
    if (n % 2 == 0)
        SetSize(m_dBaseLength, m_dBaseWidth * 2, m_dHeight * (n / 2));
    else
        SetSize(m_dBaseLength, m_dBaseWidth, m_dHeight * n);
    return *this;
}

CBox& CBox::operator*=(int n)
{
    return *this * n;
}

int CBox::operator/(const CBox& other) const
{
    // Whole boxes are counted per axis, then per layer. For 6 x 4 x 5 divided by 3 x 2 x 2, across
    // gives 1 * 3 = 3, along gives 2 * 2 = 4, and two layers make 8.
    const double across = WholeQuotient(m_dBaseWidth, other.m_dBaseLength) *
                          WholeQuotient(m_dBaseLength, other.m_dBaseWidth);
    const double along = WholeQuotient(m_dBaseWidth, other.m_dBaseWidth) *
                         WholeQuotient(m_dBaseLength, other.m_dBaseLength);
    const double count = std::max(across, along) * WholeQuotient(m_dHeight, other.m_dHeight);
    // The negated range test also sends a NaN to 0, and it must precede the cast because
    // converting an out-of-range double to int is undefined.
    if (!(count >= 0 && count <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(count);
}

double CBox::operator%(const CBox& other) const
{
    // With full boxes of 6 x 4 x 5 and 3 x 2 x 2, this is 120 - 8 * 12 = 24.
    return Volume() - (*this / other) * other.Volume();
}

// ---- CPyramide --------------------------------------------------------------------------------

CPyramide::CPyramide() = default;

CPyramide::CPyramide(double baseA, double baseB, double topA, double topB, double height)
{
    SetSize(baseA, baseB, topA, topB, height);
}

void CPyramide::SetSize(double baseA, double baseB, double topA, double topB, double height)
{
    CBox::SetSize(baseA, baseB, height);
    topA = topA <= 0 ? 1.0 : topA;
    topB = topB <= 0 ? 1.0 : topB;
    m_dTopLength = std::max(topA, topB);
    m_dTopWidth = std::min(topA, topB);
}

double CPyramide::Volume() const
{
    // A 4 x 4 base, a 2 x 2 top and height 3 give 3 / 3 * (16 + 4 + 8) = 28 before the usable
    // share is applied.
    const double base = GetBaseLength() * GetBaseWidth();
    const double top = m_dTopLength * m_dTopWidth;
    return GetTheVolume(GetHeight() / 3 * (base + top + std::sqrt(base * top)));
}

// ---- CBoxStack --------------------------------------------------------------------------------

CBoxStack::CBoxStack() = default;

CBoxStack::CBoxStack(const CBoxStack& other)
{
    CopyFrom(other);
}

CBoxStack& CBoxStack::operator=(const CBoxStack& other)
{
    // Without this test, assigning a stack to itself would clear the nodes it is about to copy.
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CBoxStack::~CBoxStack()
{
    Clear();
}

void CBoxStack::Push(CBox* box)
{
    m_pTop = new Node{box, m_pTop};
}

CBox* CBoxStack::Pop()
{
    if (!m_pTop)
        return nullptr;
    Node* node = m_pTop;
    CBox* box = node->box;
    m_pTop = node->next;
    delete node;
    return box;
}

void CBoxStack::Clear()
{
    while (m_pTop)
        Pop();
}

void CBoxStack::CopyFrom(const CBoxStack& other)
{
    // Appending through the tail pointer keeps the order; calling Push for each node would reverse
    // it. The stack must be empty on entry, or its old nodes would be lost.
    Node** tail = &m_pTop;
    for (const Node* n = other.m_pTop; n; n = n->next) {
        *tail = new Node{n->box, nullptr};
        tail = &(*tail)->next;
    }
}
