// CAnimateCtrl: the animation control ("SysAnimate32"), which plays a silent AVI clip, such as
// the copying papers a long-running job shows.
//
//  1. A clip is opened from an "AVI" resource of a module (by id or name) or from a file, and
//     must be uncompressed (4, 8, 16, 24 or 32 bits per pixel) or RLE8 compressed, as the
//     control requires; any other clip is refused and the control shows nothing.
//  2. Opening with no clip closes the one open. With ACS_AUTOPLAY an opened clip plays at
//     once, repeating; without ACS_CENTER the control takes the size of the clip's frame.
//  3. Play takes a repeat count (-1 for ever) and a range of frames (to 0xFFFF is the last);
//     the parent hears ACN_START and ACN_STOP through WM_COMMAND.
//  4. With ACS_TRANSPARENT the colour of the first frame's top-left pixel is not drawn.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/mfc/Wnd.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <vector>

constexpr DWORD ACS_CENTER = 0x1;
constexpr DWORD ACS_TRANSPARENT = 0x2;
constexpr DWORD ACS_AUTOPLAY = 0x4;
constexpr DWORD ACS_TIMER = 0x8;

constexpr UINT ACM_OPENA = WM_USER + 100;
constexpr UINT ACM_PLAY = WM_USER + 101;
constexpr UINT ACM_STOP = WM_USER + 102;
constexpr UINT ACM_OPENW = WM_USER + 103;
constexpr UINT ACM_ISPLAYING = WM_USER + 104;
constexpr UINT ACM_OPEN = ACM_OPENW;

constexpr UINT ACN_START = 1;
constexpr UINT ACN_STOP = 2;

namespace tv {

// A decoded clip: every frame as a whole picture, and the time between frames.
struct AviClip {
    int width = 0;
    int height = 0;
    int microSecPerFrame = 0;
    std::vector<QImage> frames;
};

// Reads an AVI file's video stream; false with `error` for anything that is not a clip the
// control can play (not RIFF AVI, no video stream, another compression, a frame that runs
// past its chunk or its picture).
bool ReadAviClip(const QByteArray& data, AviClip& clip, QString* error);

} // namespace tv

class CAnimateCtrl : public CWnd {
    DECLARE_DYNAMIC(CAnimateCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The clip of an "AVI" resource of the resource module; FALSE when it is missing or not a
    // clip the control plays.
    BOOL Open(UINT id);
    // A resource name or MAKEINTRESOURCE id, or, when no module holds it, a file path.
    BOOL Open(LPCTSTR fileOrName);
    BOOL Play(UINT from, UINT to, UINT repeat);
    BOOL Stop();
    BOOL Close();
    BOOL IsPlaying() const;
};
