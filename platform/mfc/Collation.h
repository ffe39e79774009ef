// The case-insensitive collation that CString::CollateNoCase compares with: sort keys for sorting
// many texts (each text's key is made once, and two keys compare as plain bytes), and the same
// order for two texts at a time, which the data layer compares with.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

namespace tv {

// Appends the key of `text` to `out` and returns its length in bytes. Two texts' keys, compared
// as bytes (CompareSortKeys), order them as CString::CollateNoCase does, except that texts the
// collation holds equal ("Άλφα", "ΆΛΦΑ") have equal keys; CollateNoCase then tells them apart by
// their code units. Where the collation cannot be opened every key is empty (all equal).
qsizetype AppendNoCaseSortKey(QStringView text, QByteArray& out);

// The order of the same collation for two texts: base letters first without regard to case or
// accent (Ά with Α), accents breaking ties; -1, 0 or 1, 0 when the collation holds them equal
// ("Άλφα", "ΆΛΦΑ"). Texts of ASCII characters and Greek letters are compared through a table of
// the collator's own weights, others by the collator itself; both give the keys' order.
int CompareLinguistic(QStringView a, QStringView b);

// The byte order of two keys: the first differing byte decides, else the shorter comes first;
// -1, 0 or 1.
int CompareSortKeys(QByteArrayView a, QByteArrayView b);

} // namespace tv
