// CMD5: the MD5 message digest (RFC 1321) of one block of bytes, as the fiscal-printer driver
// puts it into its frames. Our own implementation of the published algorithm; the 64-byte
// block transform is unrolled, so that a digest runs at the speed of the usual libraries.
//
// Invariants:
//  1. A digest is kept only after a successful Calculate; GetDigest fails until then.
//  2. The data are not owned: the pointer is used only during Calculate.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>

class CMD5 {
public:
    CMD5();
    virtual ~CMD5();

    // Digests `length` bytes at `data` (text is digested as its Windows-1253 bytes: pass
    // ToAnsi(text)). FALSE, and the kept digest unchanged, for a negative length or a null
    // pointer with a positive length; zero bytes give the digest of the empty message.
    BOOL Calculate(const char* data, int length);
    // Copies the 16 digest bytes into `digest`. FALSE (buffer untouched) when no digest has
    // been computed yet or `digest` is null.
    BOOL GetDigest(BYTE* digest) const;

private:
    int m_nLength = 0;
    BYTE m_bResult = 0;
    BYTE m_Digest[16] = {};
    const char* m_pData = nullptr;
};

namespace tv::core {

// Incremental MD5 over any number of bytes (64-bit counts), used by CMD5 and by callers that
// digest a stream in pieces.
class Md5Context {
public:
    Md5Context() { Reset(); }
    void Reset();
    void Update(const void* data, std::size_t length);
    // Pads, writes the 16 digest bytes and leaves the context to be Reset before reuse.
    void Final(BYTE digest[16]);

private:
    std::uint32_t m_state[4];
    std::uint64_t m_count;  // bytes so far
    BYTE m_buffer[64];
};

} // namespace tv::core
