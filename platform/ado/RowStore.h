// The rows of a client-side recordset, shared by its clones: compact cells in blocks of rows,
// with the texts and bytes they hold in an arena beside them.
//
// Invariants:
//  1. Row r, column c is block r / B, cell (r % B) * Width() + c, where B rows of cells fill
//     4 MB (at least one row). The first block grows with the rows it holds (small results
//     stay small); later blocks are whole. Blocks and arena chunks are big memory (BigMemory.h:
//     from 2 MB on, huge pages put in place at once and pooled when the store goes); a whole
//     block and a full chunk tell it that the store will ask for the same size next, so the
//     next one is prepared while this one fills. A recordset's order of its rows takes its
//     memory alike.
//  2. A cell is 12 bytes: its VT_* type and the value's 8 bytes for every plain number (integers,
//     doubles, dates, booleans, currency), and for a DECIMAL whose mantissa fits 64 bits (scale
//     and sign kept beside the type). A text keeps its UTF-16 units and a byte array its bytes in
//     the arena (the cell holds where, in 48 bits, and how long); a null text or byte array is
//     told from an empty one by a place no chunk has. Anything else (a DECIMAL of more than 64
//     bits, a text longer than 2^32 units, a value once the arena has all the chunks a place can
//     name) lives in the side table, which an edited cell reuses.
//  3. Values are read by value (At): a text is one allocation and one copy, or only the copy
//     when read into a variant whose own text has the room (ReadInto). Nothing hands out
//     references into the store, so rows may move and the arena may be emptied (Truncate).
//  4. A value changed by an edit is written over its cell; a text that no longer fits its old
//     place in the arena is appended anew (the old place stays unused until the store goes).
#pragma once

#include "platform/ado/Backend.h"
#include "platform/ado/BigMemory.h"
#include "platform/ado/Variant.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tv::ado {

// A row changed since it was read. Rows never changed have no entry.
struct RowEdit {
    RecordStatusEnum status = adRecModified;  // adRecNew, adRecModified or adRecDeleted (pending)
    bool gone = false;                        // no longer a row: deleted, or an addition cancelled
    bool conflict = false;                    // its last write-back found the row changed or gone
    std::vector<_variant_t> original;         // the values as read (empty for a new row)
    std::vector<char> changed;                // per column: set since it was read
};

// One stored value (see 2 above). Trivial on purpose: blocks are allocated without being
// cleared, and every cell of a row is written when the row is appended. Aligned to 4 bytes, so
// a row of cells has no padding; the 8 bytes of a number are read and written whole (memcpy).
struct StoredCell {
    VARTYPE vt;                // the value's VT_* type, or kSideCell
    std::uint16_t extra;       // DECIMAL: scale and sign (high byte); text and bytes: the chunk
    std::uint32_t word[2];     // a number's 8 bytes (a DECIMAL's low 64 bits); text and bytes:
                               // [0] the offset in the chunk, [1] the length (UTF-16 units or
                               // bytes); side cell: [0] its index
};
static_assert(sizeof(StoredCell) == 12, "a stored cell is 12 bytes");

class RowStore {
public:
    static constexpr VARTYPE kSideCell = 0xffff;

    std::vector<ColumnInfo> columns;
    long rows = 0;
    std::unordered_map<long, RowEdit> edits;
    // The primary key of the base table, per column; filled on the first write-back (or from a
    // saved file), empty until then.
    std::vector<char> keyColumns;
    bool keysKnown = false;

    long Width() const { return static_cast<long>(columns.size()); }

    // The value of row `row`, column `col` (both in range: the caller checks).
    _variant_t At(long row, long col) const { return Load(CellAt(row, col)); }
    // The same value into `out`; a text is written over one `out` holds alone where it has the
    // room (see _variant_t::SetText), so a walk that reads into one variant allocates no text.
    void ReadInto(long row, long col, _variant_t& out) const;
    // The text of a VT_BSTR cell without copying it (valid until the store changes); false for
    // a cell of another type.
    bool TextView(long row, long col, QStringView& out) const;
    // The bytes of a VT_ARRAY|VT_UI1 cell, as TextView.
    bool BytesView(long row, long col, QByteArrayView& out) const;
    // The VT_* type of a cell's value, without reading it.
    VARTYPE TypeAt(long row, long col) const;

    // Replaces the value of an existing cell.
    void Set(long row, long col, const _variant_t& value) { Store(CellAt(row, col), value); }
    // Appends a row of NULLs; returns its number.
    long AppendRow();
    // Appends a row of NULLs and returns its cells, for a row source to fill with the Put
    // functions below (row number: rows - 1).
    StoredCell* NewRow();
    void Put(StoredCell& cell, const _variant_t& value) { Store(cell, value); }
    // A UTF-8 text, decoded as QString::fromUtf8 does and padded with blanks to `padTo` units
    // (0: no padding).
    void PutUtf8(StoredCell& cell, const char* text, qsizetype bytes, long padTo);
    void PutText(StoredCell& cell, QStringView text, bool isNull = false);
    void PutBytes(StoredCell& cell, QByteArrayView bytes, bool isNull = false);
    // Growing while read: one writer appends rows (a background fetch) while other threads read
    // the rows below Available(). BeginGrowth (before the writer starts) makes the first block
    // whole and keeps the tables of blocks and chunks in place; the writer calls Publish after
    // rows are complete and EndGrowth at its end. Nothing else may change the store meanwhile.
    void BeginGrowth();
    void Publish() { m_available.store(rows, std::memory_order_release); }
    void EndGrowth();
    bool Growing() const { return m_growing.load(std::memory_order_acquire); }
    // The rows other threads may read (every row when the store is not growing).
    long Available() const { return m_growing.load(std::memory_order_acquire) ? m_available.load(std::memory_order_acquire) : rows; }

    // Drops every row and value, keeping the columns and the first arena chunk (a streamed
    // result holds one row at a time).
    void Truncate();

    bool IsGone(long row) const
    {
        if (edits.empty())
            return false;
        const auto it = edits.find(row);
        return it != edits.end() && (it->second.gone || it->second.status == adRecDeleted);
    }

private:
    // Memory of blocks and chunks (big memory, see BigMemory.h).
    struct FreeMemory {
        FreeMemory() noexcept : bytes(0) {}
        explicit FreeMemory(size_t size) noexcept : bytes(size) {}
        void operator()(void* p) const noexcept { FreeBig(p, bytes); }
        size_t bytes;
    };
    template <class T>
    using Memory = std::unique_ptr<T[], FreeMemory>;
    // `next`: whether the store will ask for as much again (a whole block, a full chunk).
    template <class T>
    static Memory<T> Allocate(size_t count, NextAsk next = NextAsk::Unknown)
    {
        const size_t bytes = count * sizeof(T);
        return Memory<T>(static_cast<T*>(AllocateBig(bytes, next)), FreeMemory{bytes});
    }

    struct Chunk {
        Memory<char> data;
        size_t size = 0;
        size_t used = 0;
    };
    const StoredCell& CellAt(long row, long col) const
    {
        return m_blocks[static_cast<size_t>(row / m_blockRows)][static_cast<size_t>((row % m_blockRows) * Width() + col)];
    }
    StoredCell& CellAt(long row, long col) { return const_cast<StoredCell&>(std::as_const(*this).CellAt(row, col)); }
    StoredCell* RowCells(long row);
    _variant_t Load(const StoredCell& cell) const;
    void Store(StoredCell& cell, const _variant_t& value);
    void StoreSide(StoredCell& cell, const _variant_t& value);
    void ReleaseSide(StoredCell& cell);
    // Whether the arena can take `bytes` bytes for the cell: false once it has every chunk a
    // place can name and none of them has the room.
    bool HasRoom(const StoredCell& cell, size_t bytes) const;
    // Room for `bytes` bytes (2-aligned) in the arena, reusing the cell's old place when it is
    // large enough; sets the cell's place (after HasRoom).
    char* Reserve(StoredCell& cell, size_t bytes);
    // A text's units or an array's bytes (`bytes` long, `size` as the cell counts them) into
    // the arena, as a cell of type `vt`.
    void PutArena(StoredCell& cell, VARTYPE vt, const void* data, size_t bytes, std::uint32_t size, bool isNull);
    const char* Place(const StoredCell& cell) const;
    // The text / bytes of an arena cell (null and empty told apart).
    QStringView TextOf(const StoredCell& cell) const;
    QByteArrayView BytesOf(const StoredCell& cell) const;
    char* Place(const StoredCell& cell);
    size_t PlaceCapacity(const StoredCell& cell) const;

    std::vector<Memory<StoredCell>> m_blocks;
    long m_blockRows = 1;       // rows of a whole block (set with the first block)
    long m_firstBlockRows = 0;  // rows the first block has room for
    std::vector<Chunk> m_arena;
    size_t m_current = 0;  // the chunk new values go to
    std::vector<_variant_t> m_side;
    std::vector<std::uint32_t> m_freeSide;
    mutable std::mutex m_sideLock;  // the side table may grow while a reader looks a value up
    std::atomic<bool> m_growing{false};
    std::atomic<long> m_available{0};
    // The side value of a side cell (under the lock: the table may be growing).
    _variant_t SideValue(std::uint32_t index) const
    {
        std::lock_guard<std::mutex> lock(m_sideLock);
        return m_side[index];
    }
};

// Where a row source's conversion puts a value: a variant (RowSource::Next) ...
struct VariantOut {
    _variant_t& v;
    VariantOut& operator=(_variant_t&& value)
    {
        v = std::move(value);
        return *this;
    }
    // A text of `bytes` UTF-8 bytes, as QString::fromUtf8 reads it, padded with blanks to `padTo`
    // characters (0: as it is).
    void Utf8(const char* text, qsizetype bytes, long padTo);
    void Text(QString&& text) { v = _variant_t(std::move(text)); }
    void Bytes(QByteArrayView bytes, bool isNull) { v = _variant_t::FromBytes(isNull ? QByteArray() : bytes.toByteArray()); }
};

// ... or a cell of a row store (RowSource::NextInto), without a variant for texts and bytes.
struct CellOut {
    RowStore& store;
    StoredCell& cell;
    CellOut& operator=(const _variant_t& value)
    {
        store.Put(cell, value);
        return *this;
    }
    void Utf8(const char* text, qsizetype bytes, long padTo) { store.PutUtf8(cell, text, bytes, padTo); }
    void Text(QString&& text) { store.PutText(cell, text, text.isNull()); }
    void Bytes(QByteArrayView bytes, bool isNull) { store.PutBytes(cell, bytes, isNull); }
};

} // namespace tv::ado
