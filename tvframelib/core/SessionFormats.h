// CSessionFormats: the part of the session state that the core's formatting reads: the database
// kind, which decides how a date is written as a literal, and the widths and decimals of the
// numeric picture codes.
//
// CTVSession (data/TVSession.h) derives from it, so CTVSession::m_nPicLenAxia and the rest name
// these same variables. Like the rest of the session they are written on the user-interface
// thread during start-up and only read elsewhere.
#pragma once

#include "platform/win32/WinTypes.h"

class CSessionFormats {
public:
    static int m_nOleDBProvider; // a CADOTypes::DBTypeEnum value, 0

    // Display pictures: widths and decimals of the numeric picture codes
    static int m_nPicLenAxia;    // amounts, 14
    static int m_nPicLenPosot;   // quantities, 14
    static int m_nPicLenTimMon;  // unit prices, 14
    static int m_nPicLenFPA;     // VAT rates, 6
    static int m_nPicLenEkptosi; // discount rates, 6
    static UINT m_nPicDecAxia;    // 2
    static UINT m_nPicDecPosot;   // 3
    static UINT m_nPicDecTimMon;  // 5
    static UINT m_nPicDecFPA;     // 2
    static UINT m_nPicDecEkptosi; // 2
    static UINT m_nDecIsoNom;     // exchange rates, 5
};
