// Resource ids of the list form view (tvframelib/res/ListForm.rc), readable by the resource
// compiler and by C++; the record menu's and toolbar's are in FrameResource.h.
#pragma once

#include "tvframelib/frame/FrameResource.h"

#define IDD_TVFORMLISTVIEW 11483
#define IDC_TVFORMLIST_GRID 34012
#define IDC_TVFORMLIST_SYNCHRO 1011
