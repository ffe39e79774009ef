// The compact row store of the client cursor (see RowStore.h), and the row source's default way
// of filling it.
#include "platform/ado/RowStore.h"

#include "platform/ado/FieldTypes.h"

#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace tv::ado {

namespace {

// The least the first block holds, so a result of a few rows doesn't take a whole block.
constexpr long kFirstBlockRows = 16;
constexpr size_t kBlockBytes = 4 * 1024 * 1024;
constexpr size_t kFirstChunkBytes = 4096;
// Also sets the limit for a long value: one over a quarter of this, 524288 bytes, gets a chunk of
// its own when the current one can't take it.
constexpr size_t kChunkBytes = 2 * 1024 * 1024;
// The chunk of a null text's or byte array's place; places name the chunks below it.
constexpr std::uint16_t kNullChunk = 0xffff;
// The last usable chunk number is 0xfffe, so a real place can't be mistaken for the null mark.
constexpr size_t kMaxChunks = kNullChunk;

bool IsPlain(VARTYPE vt)
{
    // every type but the owning ones keeps its whole value in the first 8 bytes of the union
    return vt != VT_BSTR && vt != (VT_ARRAY | VT_UI1) && vt != VT_DECIMAL;
}

// Goes through memcpy because the cell keeps its 64 bits as 32-bit words, and a direct 64-bit read
// would break aliasing rules.
std::uint64_t BitsOf(const StoredCell& cell)
{
    std::uint64_t bits;
    std::memcpy(&bits, cell.word, sizeof bits);
    return bits;
}

// Overwrites the whole cell. A cell that may refer to a side value must go through ReleaseSide
// first, or the index of its slot is lost.
void SetValue(StoredCell& cell, VARTYPE vt, std::uint16_t extra, std::uint64_t bits)
{
    cell.vt = vt;
    cell.extra = extra;
    std::memcpy(cell.word, &bits, sizeof bits);
}

// Leaves the type and the length in word[1] as they were; PutArena and PutUtf8 set those once the
// place is known.
void SetPlace(StoredCell& cell, size_t chunk, size_t offset)
{
    cell.extra = static_cast<std::uint16_t>(chunk);
    cell.word[0] = static_cast<std::uint32_t>(offset);
}

size_t ChunkOf(const StoredCell& cell) { return cell.extra; }
size_t OffsetOf(const StoredCell& cell) { return cell.word[0]; }
std::uint32_t LengthOf(const StoredCell& cell) { return cell.word[1]; }
std::uint32_t SideIndex(const StoredCell& cell) { return cell.word[0]; }
// Means something for text and byte cells alone: in a decimal the same field holds scale and sign.
bool IsNullValue(const StoredCell& cell) { return cell.extra == kNullChunk; }

// True for null and empty values too, though those have no place in the arena.
bool InArena(const StoredCell& cell) { return cell.vt == VT_BSTR || cell.vt == (VT_ARRAY | VT_UI1); }

// Decodes UTF-8 made of ASCII and two-byte sequences only (Latin, Greek: nearly every text this
// system stores) into `out`; -1 at the first byte of anything else, which the full decoder takes.
qsizetype DecodeTwoByteUtf8(const char* text, qsizetype bytes, QChar* out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    qsizetype units = 0;
    for (qsizetype i = 0; i < bytes;) {
        const unsigned c = s[i];
        if (c < 0x80) {
            out[units++] = QChar(static_cast<char16_t>(c));
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < bytes && (s[i + 1] & 0xC0) == 0x80) {
            // For example 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9, one unit from two bytes. Lead
            // bytes start at 0xC2 because 0xC0 and 0xC1 could only spell ASCII in overlong form.
            out[units++] = QChar(static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F)));
            i += 2;
        } else {
            // Units already written to `out` stay there; the caller decodes again from the start
            // over them.
            return -1;
        }
    }
    return units;
}

void SetNull(StoredCell& cell) { SetValue(cell, VT_NULL, 0, 0); }

} // namespace

// Finds a row by division: with 1000 rows to a block, row 2500 is row 500 of block 2. A call adds
// at most one block, so rows must be asked for in order, as NewRow does by passing the current
// count.
StoredCell* RowStore::RowCells(long row)
{
    // A result without columns counts as one wide, which avoids a division by zero and an empty
    // allocation.
    const long width = std::max(1L, Width());
    if (m_blocks.empty())
        m_blockRows = std::max(1L, static_cast<long>(kBlockBytes / (sizeof(StoredCell) * static_cast<size_t>(width))));
    const size_t block = static_cast<size_t>(row / m_blockRows);
    const long inBlock = row % m_blockRows;
    if (block == 0 && inBlock >= m_firstBlockRows) {
        // the first block grows by doubling until it is whole; rows are read by value, so
        // moving them is safe (a growing store's first block is whole from the start)
        const long grown = m_growing.load(std::memory_order_relaxed)
                               ? m_blockRows
                               : std::min(m_blockRows, std::max(kFirstBlockRows, m_firstBlockRows * 2));
        // With 100 rows to a block the first block goes 16, 32, 64, 100. One step is enough for
        // each call, since rows arrive one at a time.
        auto bigger = Allocate<StoredCell>(static_cast<size_t>(grown * width), grown == m_blockRows ? NextAsk::SameSize : NextAsk::Unknown);
        if (!m_blocks.empty())
            std::memcpy(bigger.get(), m_blocks[0].get(), static_cast<size_t>(m_firstBlockRows * width) * sizeof(StoredCell));
        if (m_blocks.empty())
            m_blocks.push_back(std::move(bigger));
        else
            m_blocks[0] = std::move(bigger);
        m_firstBlockRows = grown;
    } else if (block >= m_blocks.size()) {
        if (m_growing.load(std::memory_order_relaxed) && m_blocks.size() == m_blocks.capacity())
            throw std::bad_alloc();  // the table of blocks may not move while it is read
        m_blocks.push_back(Allocate<StoredCell>(static_cast<size_t>(m_blockRows * width), NextAsk::SameSize));
    }
    return m_blocks[block].get() + inBlock * Width();
}

// Each cell becomes null before anything is put into it, because the Put methods look at a cell's
// old type. Blocks outlive Truncate, so a stale cell could otherwise name a side slot or an arena
// place that is gone. The count goes up last, so a failed allocation adds no row.
StoredCell* RowStore::NewRow()
{
    StoredCell* cells = RowCells(rows);
    for (long c = 0; c < Width(); ++c)
        SetNull(cells[c]);
    ++rows;
    return cells;
}

long RowStore::AppendRow()
{
    NewRow();
    return rows - 1;
}

// Prepares the store for being read while rows are added: afterwards neither the cells nor the two
// tables move. A store still without blocks needs no copy here, as RowCells then makes its first
// block whole at once.
void RowStore::BeginGrowth()
{
    // enough blocks and chunks for any result that fits in memory: the tables never move
    constexpr size_t kTables = 1 << 16;
    if (!m_blocks.empty() && m_firstBlockRows < m_blockRows) {
        auto whole = Allocate<StoredCell>(static_cast<size_t>(m_blockRows * std::max(1L, Width())), NextAsk::SameSize);
        std::memcpy(whole.get(), m_blocks[0].get(), static_cast<size_t>(m_firstBlockRows * Width()) * sizeof(StoredCell));
        m_blocks[0] = std::move(whole);
        m_firstBlockRows = m_blockRows;
    }
    m_blocks.reserve(std::max(kTables, m_blocks.size() * 2));
    m_arena.reserve(std::max(kTables, m_arena.size() * 2));
    m_available.store(rows, std::memory_order_relaxed);
    // The release store comes last, so a thread that sees the flag through an acquire load also
    // sees the whole first block, the reserved tables and the row count.
    m_growing.store(true, std::memory_order_release);
}

// The final count is written before the flag drops, so a thread that acquires the cleared flag
// sees that count.
void RowStore::EndGrowth()
{
    m_available.store(rows, std::memory_order_relaxed);
    m_growing.store(false, std::memory_order_release);
}

// Keeps the row blocks and the first chunk for the next fill. The old cells are left as they are,
// and NewRow nulls them before they are used again.
void RowStore::Truncate()
{
    rows = 0;
    edits.clear();
    m_side.clear();
    m_freeSide.clear();
    if (m_arena.empty())
        return;
    m_arena.resize(1);
    m_arena[0].used = 0;
    m_current = 0;
}

_variant_t RowStore::Load(const StoredCell& cell) const
{
    _variant_t v;
    switch (cell.vt) {
    case VT_BSTR: return _variant_t(TextOf(cell).toString());
    case VT_ARRAY | VT_UI1: return _variant_t::FromBytes(BytesOf(cell).toByteArray());
    case VT_DECIMAL: {
        DECIMAL d;
        // Takes apart what Store packed: scale in the low byte, sign in the high one.
        d.scale = static_cast<BYTE>(cell.extra & 0xff);
        d.sign = static_cast<BYTE>(cell.extra >> 8);
        d.Lo64 = BitsOf(cell);
        return _variant_t(d);
    }
    case kSideCell: return SideValue(SideIndex(cell));
    default:
        v.vt = cell.vt;
        v.ullVal = BitsOf(cell);
        return v;
    }
}

// Gives the same value as Load but fills the caller's variant. IsPlain doesn't exclude kSideCell,
// whose bits are an index and not a value, hence the separate test for it.
void RowStore::ReadInto(long row, long col, _variant_t& out) const
{
    const StoredCell& cell = CellAt(row, col);
    if (cell.vt == VT_BSTR) {
        out.SetText(TextOf(cell));
    } else if (IsPlain(cell.vt) && cell.vt != kSideCell) {
        // a number, a date or a null goes straight into the variant, with no value in between
        out.Clear();
        out.vt = cell.vt;
        out.ullVal = BitsOf(cell);
    } else {
        out = Load(cell);
    }
}

VARTYPE RowStore::TypeAt(long row, long col) const
{
    const StoredCell& cell = CellAt(row, col);
    return cell.vt == kSideCell ? SideValue(SideIndex(cell)).vt : cell.vt;
}

// Returns false and leaves `out` alone if the cell isn't text. The view points into the store, so
// it must not be used after the cell is overwritten or the store truncated. A growing arena
// doesn't disturb it, as chunks keep their buffers when the table gets longer.
bool RowStore::TextView(long row, long col, QStringView& out) const
{
    const StoredCell& cell = CellAt(row, col);
    if (cell.vt == kSideCell) {
        // Adding a side value can move the whole side table, so the lookup has to be under the
        // lock.
        std::lock_guard<std::mutex> lock(m_sideLock);
        if (m_side[SideIndex(cell)].vt != VT_BSTR)
            return false;
        out = m_side[SideIndex(cell)].BstrText();
        return true;
    }
    if (cell.vt != VT_BSTR)
        return false;
    out = TextOf(cell);
    return true;
}

bool RowStore::BytesView(long row, long col, QByteArrayView& out) const
{
    const StoredCell& cell = CellAt(row, col);
    if (cell.vt == kSideCell) {
        std::lock_guard<std::mutex> lock(m_sideLock);
        if (m_side[SideIndex(cell)].vt != (VT_ARRAY | VT_UI1))
            return false;
        out = m_side[SideIndex(cell)].Bytes();
        return true;
    }
    if (cell.vt != (VT_ARRAY | VT_UI1))
        return false;
    out = BytesOf(cell);
    return true;
}

// Picks the most compact form that keeps the value whole. The side table takes the rest: decimals
// with bits in Hi32 or wReserved, which the cell has no room for, and texts or byte arrays whose
// length doesn't fit in 32 bits.
void RowStore::Store(StoredCell& cell, const _variant_t& value)
{
    if (IsPlain(value.vt)) {
        ReleaseSide(cell);
        SetValue(cell, value.vt, 0, value.ullVal);
        return;
    }
    if (value.vt == VT_DECIMAL && value.decVal.Hi32 == 0 && value.decVal.wReserved == 0) {
        ReleaseSide(cell);
        // Scale 2 with sign 0x80 is kept as 0x8002.
        SetValue(cell, VT_DECIMAL, static_cast<std::uint16_t>(value.decVal.scale | (value.decVal.sign << 8)), value.decVal.Lo64);
        return;
    }
    if (value.vt == VT_BSTR && value.BstrText().size() <= qsizetype(UINT32_MAX)) {
        PutText(cell, value.BstrText(), value.BstrText().isNull());
        return;
    }
    if (value.vt == (VT_ARRAY | VT_UI1) && value.Bytes().size() <= qsizetype(UINT32_MAX)) {
        PutBytes(cell, value.Bytes(), value.Bytes().isNull());
        return;
    }
    StoreSide(cell, value);
}

// A cell that already has a slot keeps it; otherwise a freed slot is taken before the table grows.
// An arena place the cell had before is not reclaimed until Truncate.
void RowStore::StoreSide(StoredCell& cell, const _variant_t& value)
{
    std::lock_guard<std::mutex> lock(m_sideLock);
    if (cell.vt == kSideCell) {
        m_side[SideIndex(cell)] = value;
        return;
    }
    std::uint32_t index = 0;
    if (!m_freeSide.empty()) {
        index = m_freeSide.back();
        m_freeSide.pop_back();
        m_side[index] = value;
    } else {
        index = static_cast<std::uint32_t>(m_side.size());
        m_side.push_back(value);
    }
    SetValue(cell, kSideCell, 0, index);
}

// The slot is emptied but stays in the table, so the indexes in other cells remain right. Marking
// the cell null makes a second call do nothing, which matters because PutUtf8 and Reserve both
// call this. It takes m_sideLock itself and must not be called with it held.
void RowStore::ReleaseSide(StoredCell& cell)
{
    if (cell.vt != kSideCell)
        return;
    std::lock_guard<std::mutex> lock(m_sideLock);
    m_side[SideIndex(cell)].Clear();
    m_freeSide.push_back(SideIndex(cell));
    cell.vt = VT_NULL;
}

// Counts the present length, not the room first reserved: once a 10-unit text is replaced by one
// of 4, the cell has 8 bytes, and a text of 6 units goes to a new place.
size_t RowStore::PlaceCapacity(const StoredCell& cell) const
{
    if (cell.vt == VT_BSTR)
        return static_cast<size_t>(LengthOf(cell)) * 2;
    if (cell.vt == (VT_ARRAY | VT_UI1))
        return static_cast<size_t>(LengthOf(cell));
    return 0;
}

// Null and empty are settled before Place is called, since neither has bytes in the arena, which
// may not even have a chunk yet.
QStringView RowStore::TextOf(const StoredCell& cell) const
{
    if (IsNullValue(cell))
        return QStringView();
    if (LengthOf(cell) == 0)
        return QStringView(u"", 0);  // empty, not null
    return QStringView(reinterpret_cast<const QChar*>(Place(cell)), static_cast<qsizetype>(LengthOf(cell)));
}

QByteArrayView RowStore::BytesOf(const StoredCell& cell) const
{
    if (IsNullValue(cell))
        return QByteArrayView();
    if (LengthOf(cell) == 0)
        return QByteArrayView("", 0);
    return QByteArrayView(Place(cell), static_cast<qsizetype>(LengthOf(cell)));
}

const char* RowStore::Place(const StoredCell& cell) const { return m_arena[ChunkOf(cell)].data.get() + OffsetOf(cell); }

char* RowStore::Place(const StoredCell& cell) { return const_cast<char*>(std::as_const(*this).Place(cell)); }

// Tells whether Reserve can serve the value without going past the last chunk number. PutArena and
// PutUtf8 ask it first and turn to the side table if not.
bool RowStore::HasRoom(const StoredCell& cell, size_t bytes) const
{
    if (bytes == 0 || m_arena.size() < kMaxChunks)
        return true;
    if (InArena(cell) && !IsNullValue(cell) && bytes <= PlaceCapacity(cell))
        return true;
    const size_t need = (bytes + 1) & ~size_t(1);
    // With all chunk numbers used up, what is left of the current chunk still takes short values.
    return need <= kChunkBytes / 4 && m_arena[m_current].size - m_arena[m_current].used >= need;
}

// Returns where the caller is to write, or null for an empty value. It judges reuse by the cell's
// old type and length, so callers must set the new ones afterwards.
char* RowStore::Reserve(StoredCell& cell, size_t bytes)
{
    // an empty value takes no place (and an empty cell has none to reuse)
    if (bytes == 0) {
        ReleaseSide(cell);
        SetPlace(cell, 0, 0);
        return nullptr;
    }
    if (InArena(cell) && !IsNullValue(cell) && bytes <= PlaceCapacity(cell))
        return Place(cell);  // an edit that fits where the old value was
    ReleaseSide(cell);
    // Sizes are rounded up to even, 5 bytes to 6, so each offset is even and 16-bit text stays
    // aligned even after an odd byte array.
    const size_t need = (bytes + 1) & ~size_t(1);
    if (m_arena.empty() || m_arena[m_current].size - m_arena[m_current].used < need) {
        if (m_growing.load(std::memory_order_relaxed) && m_arena.size() == m_arena.capacity())
            throw std::bad_alloc();  // the table of chunks may not move while it is read
        if (need > kChunkBytes / 4) {
            // a long value gets a chunk of its own (of no size the store will ask for again); the
            // current chunk keeps taking short ones
            m_arena.push_back(Chunk{Allocate<char>(need), need, need});
            SetPlace(cell, m_arena.size() - 1, 0);
            return m_arena.back().data.get();
        }
        // a new chunk holds at least the value that asked for it
        const size_t size = std::max(need, m_arena.empty() ? kFirstChunkBytes : std::min(kChunkBytes, m_arena[m_current].size * 2));
        // Chunks double from 4096 bytes up to 2 MiB. If the current one has 4096 and the value
        // needs 10000, the new chunk gets 10000 rather than 8192. Whatever was free in the old
        // chunk stays unused.
        m_arena.push_back(Chunk{Allocate<char>(size, size == kChunkBytes ? NextAsk::SameSize : NextAsk::Unknown), size, 0});
        m_current = m_arena.size() - 1;
    }
    Chunk& chunk = m_arena[m_current];
    SetPlace(cell, m_current, chunk.used);
    char* at = chunk.data.get() + chunk.used;
    chunk.used += need;
    return at;
}

// `bytes` is what gets copied and `size` is the length kept in the cell: a text of three units has
// 6 and 3. The type is written only after Reserve, which still needs the old one.
void RowStore::PutArena(StoredCell& cell, VARTYPE vt, const void* data, size_t bytes, std::uint32_t size, bool isNull)
{
    if (!HasRoom(cell, bytes)) {
        StoreSide(cell, vt == VT_BSTR ? _variant_t(QString(static_cast<const QChar*>(data), static_cast<qsizetype>(size)))
                                      : _variant_t::FromBytes(QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size))));
        return;
    }
    char* at = Reserve(cell, isNull ? 0 : bytes);
    if (at)
        std::memcpy(at, data, bytes);
    cell.vt = vt;
    // Reserve has just set place 0, 0 as for an empty value; the null mark in the chunk field is
    // what tells the two apart.
    if (isNull)
        SetPlace(cell, kNullChunk, 0);
    cell.word[1] = isNull ? 0 : size;
}

void RowStore::PutText(StoredCell& cell, QStringView text, bool isNull)
{
    PutArena(cell, VT_BSTR, text.data(), static_cast<size_t>(text.size()) * 2, static_cast<std::uint32_t>(text.size()), isNull);
}

void RowStore::PutBytes(StoredCell& cell, QByteArrayView bytes, bool isNull)
{
    PutArena(cell, VT_ARRAY | VT_UI1, bytes.data(), static_cast<size_t>(bytes.size()), static_cast<std::uint32_t>(bytes.size()), isNull);
}

void RowStore::PutUtf8(StoredCell& cell, const char* text, qsizetype bytes, long padTo)
{
    // A null text that is to be padded goes on instead, and with no bytes to decode becomes
    // `padTo` spaces.
    if (!text && padTo <= 0) {
        PutText(cell, QStringView(), true);  // as QString::fromUtf8(nullptr)
        return;
    }
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so `bytes` units always suffice
    const qsizetype room = std::max<qsizetype>(bytes, padTo);
    if (room > qsizetype(UINT32_MAX) || !HasRoom(cell, static_cast<size_t>(room) * 2)) {
        StoreSide(cell, _variant_t(PadFixed(QString::fromUtf8(text, bytes), padTo)));
        return;
    }
    // decode into a fresh place (an edit never comes this way), then give back what is unused
    ReleaseSide(cell);
    // Keeps Reserve from handing back the cell's old arena place, so the text goes to newly taken
    // room whose unused end can be returned.
    cell.vt = VT_NULL;
    auto* at = reinterpret_cast<QChar*>(Reserve(cell, static_cast<size_t>(room) * 2));
    qsizetype units = 0;
    // No place means no bytes and no padding; the cell then ends as an empty text, not a null.
    if (at) {
        units = DecodeTwoByteUtf8(text, bytes, at);
        if (units < 0) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            units = decoder.appendToBuffer(at, QByteArrayView(text, bytes)) - at;
        }
        for (; units < padTo; ++units)
            at[units] = QChar(u' ');
        Chunk& chunk = m_arena[ChunkOf(cell)];
        const size_t end = OffsetOf(cell) + ((static_cast<size_t>(room) * 2 + 1) & ~size_t(1));
        // Three bytes that decode to two units reserve 6 bytes and give 2 back. That is only
        // possible while this place is the last one in its chunk. The length stored below is the
        // shortened one, so a later edit can't run into the returned bytes.
        if (chunk.used == end)
            chunk.used = OffsetOf(cell) + static_cast<size_t>(units) * 2;
    }
    cell.vt = VT_BSTR;
    cell.word[1] = static_cast<std::uint32_t>(units);
}

// Converts and pads the same way as PutUtf8 does when it falls back to the side table, but into a
// variant instead of a cell.
void VariantOut::Utf8(const char* text, qsizetype bytes, long padTo)
{
    v = _variant_t(PadFixed(QString::fromUtf8(text, bytes), padTo));
}

// The row source's default: its own Next, stored value by value.
bool RowSource::NextInto(RowStore& store)
{
    m_scratch.resize(m_columns.size());
    // The row is read before one is added to the store, so the end of the data leaves no extra row
    // of nulls.
    if (!Next(m_scratch.data()))
        return false;
    // The pointer holds until the next NewRow, which may move the first block. The store must have
    // at least as many columns as the source, since the loop writes a cell for each of them.
    StoredCell* cells = store.NewRow();
    for (size_t c = 0; c < m_scratch.size(); ++c)
        store.Put(cells[c], m_scratch[c]);
    return true;
}

} // namespace tv::ado
