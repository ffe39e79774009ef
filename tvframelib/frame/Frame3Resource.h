// Resource ids of the preview view: the pictures of its toolbar buttons (each 92 x 22 pixels,
// the four state images of a picture button side by side).
#pragma once

#define IDB_TVPREVIEW_NEXT 152
#define IDB_TVPREVIEW_ONEPAGE 154
#define IDB_TVPREVIEW_PREV 155
#define IDB_TVPREVIEW_PRINT 156
#define IDB_TVPREVIEW_ZOOMIN 157
#define IDB_TVPREVIEW_ZOOMOUT 162
#define IDB_TVPREVIEW_TWOPAGES 163
