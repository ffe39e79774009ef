// MD5 (RFC 1321): initialisation, the 64-byte block transform of four rounds of sixteen steps,
// padding with a 1 bit, zeros and the 64-bit little-endian bit count, little-endian output.
#include "tvframelib/core/MD5.h"

#include <cstring>

namespace {

// Copying with memcpy lets p lie at any address; reading through a cast pointer would need an
// aligned one. The bytes 01 00 00 00 give 1 on either byte order, because the big-endian branch
// swaps them.
inline std::uint32_t Load32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

// The counterpart of Load32: 0x67452301 goes out as the bytes 01 23 45 67. The swap changes only
// the local copy of v.
inline void Store32(unsigned char* p, std::uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    std::memcpy(p, &v, 4);
}

// n must lie between 1 and 31, since with 0 the right shift would be by 32, which is undefined;
// the steps below pass 4 to 23. Rotl(0x80000001, 4) gives 0x00000018: the top bit comes back in as
// bit 3.
inline std::uint32_t Rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// The four auxiliary functions, in forms that need the fewest operations.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// The message word and constant are added first: they do not wait for the previous step.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    (a) += (x) + (t);                    \
    (a) += f((b), (c), (d));             \
    (a) = Rotl((a), (s)) + (b)
// Round two as two independent terms, (d AND b) + (NOT d AND c), so that the term of c does
// not wait for b.
#define MD5_STEP_G(a, b, c, d, x, t, s)  \
    (a) += (x) + (t);                    \
    (a) += (~(d) & (c));                 \
    (a) += ((d) & (b));                  \
    (a) = Rotl((a), (s)) + (b)

// Runs the transform over `blocks` consecutive 64-byte blocks.
void Transform(std::uint32_t state[4], const unsigned char* data, std::size_t blocks)
{
    // The registers live in locals across all blocks and go back to state after the last one; with
    // no blocks, state keeps its values.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, data += 64) {
        // The block is decoded once up front because each of the four rounds reads all sixteen
        // words, each in its own order.
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = Load32(data + 4 * i);
        const std::uint32_t aa = a, bb = b, cc = c, dd = d;

        // Round one takes the words in order, 0 to 15. Rather than moving values between
        // registers, each step names them shifted by one place, so after four steps each register
        // has been updated once and the naming starts over. A step needs the result of the one
        // before it, so the lines cannot be reordered.
        MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756u, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070dbu, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0fafu, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62au, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613u, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501u, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7afu, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1u, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7beu, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193u, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438eu, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821u, 22);

        // Round two takes word (1 + 5i) mod 16 at step i: 1, 6, 11, then 16 mod 16 = 0. Adding its
        // two terms equals OR-ing them, as no bit can be set in both d and NOT d.
        MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562u, 5);
        MD5_STEP_G(d, a, b, c, x[6], 0xc040b340u, 9);
        MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51u, 14);
        MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aau, 20);
        MD5_STEP_G(a, b, c, d, x[5], 0xd62f105du, 5);
        MD5_STEP_G(d, a, b, c, x[10], 0x02441453u, 9);
        MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681u, 14);
        MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
        MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6u, 5);
        MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6u, 9);
        MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87u, 14);
        MD5_STEP_G(b, c, d, a, x[8], 0x455a14edu, 20);
        MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905u, 5);
        MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8u, 9);
        MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9u, 14);
        MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8au, 20);

        // Round three takes word (5 + 3i) mod 16 at step i: 5, 8, 11, 14, then 17 mod 16 = 1.
        MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380cu, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70u, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fau, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05u, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665u, 23);

        // Round four takes word 7i mod 16 at step i: 0, 7, 14, then 21 mod 16 = 5.
        MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7u, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47du, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314u, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391u, 21);

        // The values from before the block are added back, wrapping at 32 bits. The sums are the
        // starting values of the next block, which is why the order of the blocks matters.
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_STEP
#undef MD5_STEP_G
#undef MD5_F
#undef MD5_H
#undef MD5_I

} // namespace

namespace tv::core {

// m_buffer needs no clearing: a count of 0 means that none of its bytes are pending.
void Md5Context::Reset()
{
    m_state[0] = 0x67452301u;
    m_state[1] = 0xefcdab89u;
    m_state[2] = 0x98badcfeu;
    m_state[3] = 0x10325476u;
    m_count = 0;
}

// Between calls m_buffer holds the last m_count % 64 bytes, which are not yet digested. With 60
// pending and 100 new bytes, 4 fill the buffer and it is transformed, one block of 64 is digested
// from the caller's data, and the last 32 are kept. Cutting a message into other pieces gives the
// same digest.
void Md5Context::Update(const void* data, std::size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Must be taken before the count grows, as it is the fill level left by the previous call.
    std::size_t used = static_cast<std::size_t>(m_count % 64);
    m_count += length;
    if (used != 0) {
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(m_buffer + used, p, take);
        p += take;
        length -= take;
        used += take;
        // A buffer that is still not full waits for more data; going on would transform it with
        // stale bytes at its end.
        if (used < 64)
            return;
        Transform(m_state, m_buffer, 1);
    }
    // Whole blocks are read straight from the caller's data, without a copy through m_buffer.
    const std::size_t blocks = length / 64;
    if (blocks != 0)
        Transform(m_state, p, blocks);
    p += blocks * 64;
    length -= blocks * 64;
    // The buffer is empty at this point, either from the start or because it has just been
    // transformed, so the rest (at most 63 bytes) goes to its front.
    if (length != 0)
        std::memcpy(m_buffer, p, length);
}

void Md5Context::Final(BYTE digest[16])
{
    // Saved before the padding, because the Update calls below raise m_count as well.
    const std::uint64_t bits = m_count * 8;
    static const unsigned char kPadding[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>(m_count % 64);
    // Fills up to 56 bytes within a block, leaving 8 for the length. With 3 bytes pending 53 are
    // added; with 56 pending the length no longer fits, so 64 are added and it goes into a further
    // block. The result is between 1 and 64, so the 0x80 byte is always written and kPadding is
    // long enough.
    Update(kPadding, used < 56 ? 56 - used : 120 - used);
    unsigned char length[8];
    Store32(length, static_cast<std::uint32_t>(bits));
    Store32(length + 4, static_cast<std::uint32_t>(bits >> 32));
    // These 8 bytes complete the block, so Update transforms it and m_state is final when the loop
    // below writes it out.
    Update(length, 8);
    for (int i = 0; i < 4; ++i)
        Store32(digest + 4 * i, m_state[i]);
}

} // namespace tv::core

CMD5::CMD5() = default;

CMD5::~CMD5() = default;

BOOL CMD5::Calculate(const char* data, int length)
{
    if (length < 0 || (length > 0 && !data))
        return FALSE;
    m_pData = data;
    m_nLength = length;
    tv::core::Md5Context context;
    // Zero bytes may come with a null pointer, so Update is skipped; Final then pads the empty
    // message.
    if (length > 0)
        context.Update(data, static_cast<std::size_t>(length));
    context.Final(m_Digest);
    // Set only once m_Digest is filled, as GetDigest relies on it. A later refused call returns
    // before this point and leaves the earlier digest readable.
    m_bResult = 1;
    m_pData = nullptr;
    return TRUE;
}

BOOL CMD5::GetDigest(BYTE* digest) const
{
    if (!m_bResult || !digest)
        return FALSE;
    std::memcpy(digest, m_Digest, sizeof m_Digest);
    return TRUE;
}
