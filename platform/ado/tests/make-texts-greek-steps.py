#!/usr/bin/python3
# Writes data/sqlserver/texts-greek-random.steps: seeded random Greek words checked for order,
# ranges, MIN and MAX, equality and LIKE, each answer taken from ICU's Greek collation at secondary
# strength (PyICU, Debian's python3-icu), which orders and compares as SQL Server's Greek_CI_AS
# does: base letters first without regard to case or accent, accents breaking ties, equality
# without regard to case and with regard to accents. Run it again after changing the seed or
# the shape of the words; the output is checked in.
#
#   /usr/bin/python3 platform/ado/tests/make-texts-greek-steps.py
import os
import random

import icu

SEED = 20261217
WORDS = 48

collator = icu.Collator.createInstance(icu.Locale("el"))
collator.setStrength(icu.Collator.SECONDARY)
collator.setAttribute(icu.UCollAttribute.NORMALIZATION_MODE, icu.UCollAttributeValue.ON)

PLAIN = "αβγδεζηθικλμνξοπρστυφχψω"
TONOS = {"α": "ά", "ε": "έ", "η": "ή", "ι": "ί", "ο": "ό", "υ": "ύ", "ω": "ώ"}
DIALYTIKA = {"ι": "ϊ", "υ": "ϋ"}


def key(text):
    return collator.getSortKey(text)


def random_word(rng):
    letters = [rng.choice(PLAIN[:8] if i == 0 else PLAIN) for i in range(rng.randint(2, 7))]
    # an accent on one vowel, a dialytika now and then
    vowels = [i for i, c in enumerate(letters) if c in TONOS]
    if vowels and rng.random() < 0.7:
        i = rng.choice(vowels)
        letters[i] = TONOS[letters[i]]
    for i, c in enumerate(letters):
        if c in DIALYTIKA and rng.random() < 0.15:
            letters[i] = DIALYTIKA[c]
    word = "".join(letters)
    if word.endswith("σ"):
        word = word[:-1] + "ς"
    case = rng.random()
    if case < 0.5:
        word = word[0].upper() + word[1:]
    elif case < 0.7:
        word = word.upper()
    return word


def equal(a, b):
    return collator.compare(a, b) == 0


def like(text, pattern):
    # SQL Server's LIKE with % and _ only: a character of the pattern matches one of the text
    # that the collation holds equal (case ignored, accents kept)
    if not pattern:
        return not text
    if pattern[0] == "%":
        return any(like(text[i:], pattern[1:]) for i in range(len(text) + 1))
    if not text:
        return False
    if pattern[0] == "_" or equal(pattern[0], text[0]):
        return like(text[1:], pattern[1:])
    return False


def toggle_case(word, rng):
    return "".join(c.swapcase() if rng.random() < 0.5 and c != "ς" else c for c in word)


def toggle_accent(word):
    for plain, accented in TONOS.items():
        if accented in word:
            return word.replace(accented, plain, 1)
    for i, c in enumerate(word):
        if c in TONOS:
            return word[:i] + TONOS[c] + word[i + 1:]
    return word + "ά"


def literal(text):
    return "N'" + text.replace("'", "''") + "'"


def in_range(lo, hi, c):
    return collator.compare(lo, c) <= 0 and collator.compare(c, hi) <= 0


def edge_cases(words, say):
    """LIKE ranges by the collation's order, letters that full case folding makes longer ('ΐ',
    'ΰ', 'ß') counted as one place, and trailing blanks in LIKE: ignored at the end of char and
    varchar data, significant for Unicode data (like-transact-sql, Remarks)."""
    rng = random.Random(75)
    say("# LIKE ranges hold what the collation orders between their ends (like-transact-sql, [ ])")
    for _ in range(10):
        lo, hi = sorted(rng.sample(PLAIN, 2), key=PLAIN.index)
        lo, hi = (c.upper() if rng.random() < 0.3 else c for c in (lo, hi))
        negated = rng.random() < 0.3
        second = rng.random() < 0.3
        pattern = ("_" if second else "") + "[" + ("^" if negated else "") + lo + "-" + hi + "]%"
        ids = sorted(i for i, w in enumerate(words, 1) if len(w) > second and in_range(lo, hi, w[int(second)]) != negated)
        say("? SELECT ID FROM W WHERE N LIKE %s ORDER BY ID" % literal(pattern))
        for i in ids:
            say("= %d" % i)
    say("# Places counted in characters: 'ΐ', 'ΰ' and 'ß' are one each (charindex-, substring-,")
    say("# len-, left- and right-transact-sql)")
    say("> CREATE TABLE P (ID int NOT NULL PRIMARY KEY, N nvarchar(40) NULL)")
    phrases = []
    for i in range(1, 13):
        first = rng.choice(words)
        at = rng.randint(0, len(first))
        first = first[:at] + rng.choice("ΐΰß") + first[at:]
        phrases.append(first + " " + rng.choice(words))
        say("> INSERT INTO P (ID, N) VALUES (%d, %s)" % (i, literal(phrases[-1])))
    say("? SELECT ID, CHARINDEX(N' ', N), SUBSTRING(N, CHARINDEX(N' ', N) + 1, 40), LEN(N), LEFT(N, 3), RIGHT(RTRIM(N), 3) FROM P ORDER BY ID")
    for i, n in enumerate(phrases, 1):
        blank = n.index(" ") + 1
        say("= %d | %d | %s | %d | %s | %s" % (i, blank, n[blank:], len(n.rstrip(" ")), n[:3], n.rstrip(" ")[-3:]))
    say("# Trailing blanks in LIKE: ignored at the end of varchar data, significant for nvarchar")
    say("> CREATE TABLE TB (ID int NOT NULL PRIMARY KEY, V varchar(30) NULL, N nvarchar(30) NULL)")
    padded = []
    for i in range(1, 13):
        w = rng.choice(words) + " " * rng.randint(0, 2)
        padded.append(w)
        say("> INSERT INTO TB (ID, V, N) VALUES (%d, %s, %s)" % (i, literal(w)[1:], literal(w)))
    for _ in range(8):
        w = toggle_case(rng.choice(padded).rstrip(" "), rng)
        cut = rng.randint(1, len(w))
        pattern = rng.choice([w, "%" + w[cut - 1:], w[:cut - 1] + "_" + w[cut:], w[:cut] + "%"])
        v_ids = sorted(i for i, x in enumerate(padded, 1) if like(x.rstrip(" "), pattern))
        n_ids = sorted(i for i, x in enumerate(padded, 1) if like(x, pattern))
        say("? SELECT ID FROM TB WHERE V LIKE %s ORDER BY ID" % literal(pattern)[1:])
        for i in v_ids:
            say("= %d" % i)
        say("? SELECT ID FROM TB WHERE N LIKE %s ORDER BY ID" % literal(pattern))
        for i in n_ids:
            say("= %d" % i)


def main():
    rng = random.Random(SEED)
    words = []
    seen = set()
    while len(words) < WORDS:
        w = random_word(rng)
        if bytes(key(w)) not in seen:
            seen.add(bytes(key(w)))
            words.append(w)
    # a few words that begin with an accented capital, as names do
    for i, w in enumerate(["Άννα", "Όλγα", "Ώρα", "Έλενα", "Ήρα", "Ίρις", "Ύδρα"]):
        if bytes(key(w)) not in seen:
            seen.add(bytes(key(w)))
            words.append(w)
    ordered = sorted(words, key=key)
    out = []
    say = out.append
    say("# Generated by platform/ado/tests/make-texts-greek-steps.py (seed %d): do not edit by hand." % SEED)
    say("# Seeded random Greek words under SQL Server's Greek_CI_AS collation (the usual Greek")
    say("# collation: case-insensitive, accent-sensitive). The answers come from ICU's Greek collation")
    say("# at secondary strength, which orders as SQL Server's collation documentation describes a")
    say("# Windows collation: letters by their base letter without regard to case, then by accent")
    say("# (Transact-SQL reference: \"Collation and Unicode support\", CI/AS options).")
    say("> CREATE TABLE W (ID int NOT NULL PRIMARY KEY, N nvarchar(30) NULL)")
    for i, w in enumerate(words, 1):
        say("> INSERT INTO W (ID, N) VALUES (%d, %s)" % (i, literal(w)))
    say("# ORDER BY, both ways")
    say("? SELECT N FROM W ORDER BY N")
    for w in ordered:
        say("= " + w)
    say("? SELECT N FROM W ORDER BY N DESC")
    for w in reversed(ordered):
        say("= " + w)
    say("# MIN and MAX")
    say("? SELECT MIN(N), MAX(N) FROM W")
    say("= %s | %s" % (ordered[0], ordered[-1]))
    say("# Ranges: <, >=, BETWEEN against probes that are not in the table")
    probes = ["Β", "γ", "Δέ", "ζω", "Ι", "μ", "ο", "ΠΑ", "σ", "ω"]
    for p in probes:
        below = sum(1 for w in words if collator.compare(w, p) < 0)
        say("? SELECT COUNT(*) FROM W WHERE N < %s" % literal(p))
        say("= %d" % below)
        say("? SELECT COUNT(*) FROM W WHERE N >= %s" % literal(p))
        say("= %d" % (len(words) - below))
    for lo, hi in [("α", "β"), ("Γ", "ε"), ("κ", "Ν"), ("ο", "Τ")]:
        inside = sorted(i for i, w in enumerate(words, 1) if collator.compare(lo, w) <= 0 <= collator.compare(hi, w))
        say("? SELECT ID FROM W WHERE N BETWEEN %s AND %s ORDER BY ID" % (literal(lo), literal(hi)))
        for i in inside:
            say("= %d" % i)
    say("# Equality ignores case and keeps accents")
    for i in rng.sample(range(len(words)), 12):
        w = words[i]
        for probe in (toggle_case(w, rng), toggle_accent(w)):
            ids = sorted(j for j, x in enumerate(words, 1) if equal(x, probe))
            say("? SELECT ID FROM W WHERE N = %s ORDER BY ID" % literal(probe))
            for j in ids:
                say("= %d" % j)
    say("# LIKE ignores case and keeps accents, with % and _")
    for i in rng.sample(range(len(words)), 12):
        w = toggle_case(words[i], rng)
        cut = rng.randint(1, len(w))
        shapes = [w[:cut] + "%", "%" + w[cut - 1:], "_" + w[1:], w[:cut - 1] + "_" + w[cut:]]
        for pattern in shapes:
            ids = sorted(j for j, x in enumerate(words, 1) if like(x, pattern))
            say("? SELECT ID FROM W WHERE N LIKE %s ORDER BY ID" % literal(pattern))
            for j in ids:
                say("= %d" % j)
    edge_cases(words, say)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "sqlserver", "texts-greek-random.steps")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
