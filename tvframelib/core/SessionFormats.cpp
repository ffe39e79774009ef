// The start values of the session's formats (see SessionFormats.h).
#include "tvframelib/core/SessionFormats.h"

// All of these have constant initialisers, so they hold their values before any constructor of a
// static object runs, whichever source file that object is in.
int CSessionFormats::m_nOleDBProvider = 0;

int CSessionFormats::m_nPicLenAxia = 14;
int CSessionFormats::m_nPicLenPosot = 14;
int CSessionFormats::m_nPicLenTimMon = 14;
int CSessionFormats::m_nPicLenFPA = 6;
int CSessionFormats::m_nPicLenEkptosi = 6;
UINT CSessionFormats::m_nPicDecAxia = 2;
UINT CSessionFormats::m_nPicDecPosot = 3;
UINT CSessionFormats::m_nPicDecTimMon = 5;
UINT CSessionFormats::m_nPicDecFPA = 2;
UINT CSessionFormats::m_nPicDecEkptosi = 2;
UINT CSessionFormats::m_nDecIsoNom = 5;
