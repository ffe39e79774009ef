// Sort keys of the case-insensitive collation that CString::CollateNoCase compares with, for
// sorting many texts: each text's key is made once, and two keys compare as plain bytes.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

namespace tv {

// Appends the key of `text` to `out` and returns its length in bytes. Two texts' keys, compared
// as bytes (CompareSortKeys), order them as CString::CollateNoCase does, except that texts the
// collation holds equal ("Άλφα", "ΆΛΦΑ") have equal keys; CollateNoCase then tells them apart by
// their code units. Where the collation cannot be opened every key is empty (all equal).
qsizetype AppendNoCaseSortKey(QStringView text, QByteArray& out);

// The byte order of two keys: the first differing byte decides, else the shorter comes first;
// -1, 0 or 1.
int CompareSortKeys(QByteArrayView a, QByteArrayView b);

} // namespace tv
