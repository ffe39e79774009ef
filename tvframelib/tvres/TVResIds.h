// Resource ids of the resource library TVRes: the dialogs, menus, bitmaps and strings that the
// library's code asks for by number. Each subsystem adds its ids here with its resources.
#pragma once

// The name of the resource library, a string the library can tell it by.
#define IDS_TVRES_NAME 0xEF00
