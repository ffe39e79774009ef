// Packing arithmetic: CBox (a rectangular box with its usable share of volume), CPyramide (a
// frustum with rectangular base and top, built on the box) and CBoxStack (a stack of box
// pointers that does not own the boxes).
//
// Invariants:
//  1. The full and the empty percent of a box always sum to 100 when set through their setters.
//  2. SetSize keeps the base length the longer side and replaces values of 0 or less by 1; the
//     single-field setters store values unchanged.
//  3. The operators that combine boxes change this box and return it.
#pragma once

#include "platform/win32/WinTypes.h"

class CBox {
public:
    CBox();
    CBox(double a, double b, double height);
    CBox(const CBox& other) = default;
    CBox& operator=(const CBox& other) = default;
    virtual ~CBox();

    // Each value of 0 or less becomes 1; the larger of a and b is the base length.
    void SetSize(double a, double b, double height);
    void SetBaseLength(double value) { m_dBaseLength = value; }
    double GetBaseLength() const { return m_dBaseLength; }
    void SetBaseWidth(double value) { m_dBaseWidth = value; }
    double GetBaseWidth() const { return m_dBaseWidth; }
    void SetHeight(double value) { m_dHeight = value; }
    double GetHeight() const { return m_dHeight; }
    // Full percent p and empty percent 100 - p.
    void SetVolumeFullPercent(double percent);
    double GetVolumeFullPercent() const { return m_dFullPercent; }
    // Empty percent p and full percent 100 - p.
    void SetPercentOfFreeSpace(double percent);
    double GetPercentOfFreeSpace() const { return m_dEmptyPercent; }

    // Length x width x height, reduced to the usable share.
    virtual double Volume() const;

    // Stacks `other` on this box: the larger base sides, the heights added.
    CBox& operator+(const CBox& other);
    CBox& operator+=(const CBox& other);
    // Takes the other box's height off this one (a result of 0 or less becomes 1).
    CBox& operator-(const CBox& other);
    CBox& operator-=(const CBox& other);
    // n copies put together: two rows for an even n, one column for an odd n.
    CBox& operator*(int n);
    CBox& operator*=(int n);
    // How many of `other` fit into this box, in the better of the two base orientations; 0
    // when a side of `other` is 0 (nothing can be counted) or the count exceeds the int range.
    int operator/(const CBox& other) const;
    // This volume less the volume of as many `other` boxes as fit.
    double operator%(const CBox& other) const;
    // Compare Volume() with a number.
    double operator==(double volume) const { return Volume() == volume; }
    double operator>(double volume) const { return Volume() > volume; }
    double operator>=(double volume) const { return Volume() >= volume; }
    double operator<(double volume) const { return Volume() < volume; }
    double operator<=(double volume) const { return Volume() <= volume; }

protected:
    // v reduced to the usable share of the volume.
    double GetTheVolume(double v) const;

private:
    double m_dBaseLength = 1;
    double m_dBaseWidth = 1;
    double m_dHeight = 1;
    double m_dFullPercent = 100;
    double m_dEmptyPercent = 0;
};

class CPyramide : public CBox {
public:
    CPyramide();
    // Base sides, top sides, height.
    CPyramide(double baseA, double baseB, double topA, double topB, double height);
    CPyramide(const CPyramide& other) = default;
    CPyramide& operator=(const CPyramide& other) = default;

    // The base as CBox::SetSize with the height; each top value of 0 or less becomes 1 and
    // the larger is the top length.
    void SetSize(double baseA, double baseB, double topA, double topB, double height);
    void SetTopLength(double value) { m_dTopLength = value; }
    double GetTopLength() const { return m_dTopLength; }
    void SetTopWidth(double value) { m_dTopWidth = value; }
    double GetTopWidth() const { return m_dTopWidth; }

    // height / 3 x (A1 + A2 + sqrt(A1 x A2)), reduced to the usable share.
    double Volume() const override;

private:
    double m_dTopLength = 1;
    double m_dTopWidth = 1;
};

// A stack of box pointers. Copies duplicate the nodes (never the boxes), and the destructor
// releases the nodes left; the boxes always stay with their owner.
class CBoxStack {
public:
    CBoxStack();
    CBoxStack(const CBoxStack& other);
    CBoxStack& operator=(const CBoxStack& other);
    virtual ~CBoxStack();

    void Push(CBox* box);
    // The top box, removed from the stack; NULL for an empty stack.
    CBox* Pop();

private:
    struct Node {
        CBox* box;
        Node* next;
    };
    void Clear();
    void CopyFrom(const CBoxStack& other);

    Node* m_pTop = nullptr;
};
