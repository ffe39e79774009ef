// TranslateMessage: the character of a key message that a window's PreTranslateMessage takes.
//
// A key press reaches the windows as WM_KEYDOWN and, when it types a character, WM_CHAR
// (WndEvents.cpp); a PreTranslateMessage that takes the WM_KEYDOWN suppresses the WM_CHAR. A
// window that takes every key to dispatch it itself (an in-place editor) calls TranslateMessage
// for the keys it wants typed, as a Windows message loop would: the key's character then follows
// as WM_CHAR to the same window, through PreTranslateMessage, once the WM_KEYDOWN is done.
#pragma once

#include "platform/mfc/Messages.h"

// TRUE when `msg` is the WM_KEYDOWN or WM_SYSKEYDOWN of the key press being handled and that
// key types a character; FALSE (and nothing follows) otherwise.
BOOL TranslateMessage(const MSG* msg);
