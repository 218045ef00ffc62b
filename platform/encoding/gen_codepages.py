#!/usr/bin/env python3
"""Writes sp81CodePageTables.cpp, the code page tables of the encoding
component, from Python's own codecs.

Usage: python3 gen_codepages.py > sp81CodePageTables.cpp

Every single-byte codec of Python's standard library becomes one table. Each
table maps the 256 byte values to UCS-2 units; a byte value that the codec
leaves undefined maps to the unit of the same number, or to a private-use
unit where the codec already uses that number (see units). The names
a code page is found by are its table name, the codec's name and every alias
that Python's codec registry knows for it, plus a few usual spellings. The
lookup compares the ASCII letters and digits of a name in upper case and
skips every other character, as Python's registry takes every run of them for
one separator.
"""

import encodings
import encodings.aliases
import importlib
import pkgutil
import sys

# Name stored in the table, by codec; codecs not listed get their own name in
# capitals with "-" for "_".
TABLE_NAMES = {
    "cp037": "IBM037", "cp273": "IBM273", "cp424": "IBM424", "cp437": "IBM437",
    "cp500": "IBM500", "cp720": "CP720", "cp737": "CP737", "cp775": "IBM775",
    "cp850": "IBM850", "cp852": "IBM852", "cp855": "IBM855", "cp856": "CP856",
    "cp857": "IBM857", "cp858": "IBM00858", "cp860": "IBM860", "cp861": "IBM861",
    "cp862": "IBM862", "cp863": "IBM863", "cp864": "IBM864", "cp865": "IBM865",
    "cp866": "IBM866", "cp869": "IBM869", "cp874": "WINDOWS-874", "cp875": "CP875",
    "cp1006": "CP1006", "cp1026": "IBM1026", "cp1125": "CP1125", "cp1140": "IBM01140",
    "hp_roman8": "HP-ROMAN8", "koi8_r": "KOI8-R", "koi8_t": "KOI8-T", "koi8_u": "KOI8-U",
    "kz1048": "KZ-1048", "mac_roman": "MACINTOSH", "ptcp154": "PTCP154", "tis_620": "TIS-620",
}
for _n in range(1, 17):
    TABLE_NAMES[f"iso8859_{_n}"] = f"ISO-8859-{_n}"
for _n in range(1250, 1259):
    TABLE_NAMES[f"cp{_n}"] = f"WINDOWS-{_n}"

# C names of the tables that the component's header declares one by one.
C_NAMES = {"cp1252": "sp81CodePageWindows1252", "iso8859_15": "sp81CodePageISO8859_15"}

# Usual spellings that Python's registry does not list.
EXTRA_NAMES = {
    "iso8859_1": ["LATIN-1"], "iso8859_2": ["LATIN-2"], "iso8859_3": ["LATIN-3"],
    "iso8859_4": ["LATIN-4"], "iso8859_9": ["LATIN-5"], "iso8859_10": ["LATIN-6"],
    "iso8859_13": ["LATIN-7"], "iso8859_14": ["LATIN-8"], "iso8859_15": ["LATIN-9"],
    "iso8859_16": ["LATIN-10"], "mac_roman": ["MAC"], "cp874": ["CP874"],
}

# Codecs that Python registers under a second module name.
SAME_CODEC = {"latin_1": "iso8859_1"}


def single_byte_codecs():
    """Python's single-byte codecs: those with a 256-entry decoding table."""
    found = []
    for module in pkgutil.iter_modules(encodings.__path__):
        try:
            mod = importlib.import_module("encodings." + module.name)
        except ImportError:
            continue
        table = getattr(mod, "decoding_table", None)
        if isinstance(table, str) and len(table) == 256:
            found.append(module.name)
    return sorted(found, key=sort_key)


def sort_key(codec):
    """Orders codecs by family, then by number."""
    head = codec.rstrip("0123456789")
    tail = codec[len(head):]
    return (head, int(tail) if tail else 0)


def units(codec):
    """The 256 UCS-2 units of the byte values under `codec`. A byte that the
    codec leaves undefined gets the unit of the same number, or, when a
    defined byte already stands for that unit, the private-use unit
    U+F700 + byte, so that it still survives a round trip."""
    decoded = []
    for b in range(256):
        try:
            text = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            decoded.append(None)
            continue
        if len(text) != 1 or ord(text) > 0xFFFF:
            raise SystemExit(f"{codec}: byte {b:#04x} is not one UCS-2 unit")
        decoded.append(ord(text))
    taken = set(u for u in decoded if u is not None)
    result = []
    for b, u in enumerate(decoded):
        if u is None:
            u = b if b not in taken else 0xF700 + b
            if u in taken:
                raise SystemExit(f"{codec}: no unit left for byte {b:#04x}")
            taken.add(u)
        result.append(u)
    return result


def reverse(to_ucs2):
    """The 256 (unit, byte) pairs sorted by unit; where several bytes stand
    for one unit, the lowest byte comes first and is the one the unit goes
    back to: the ASCII punctuation of MAC-ARABIC and MAC-FARSI rather than
    their right-to-left copies, and 0x3F, the EBCDIC substitute character,
    in CP875. Python's encoders pick the last byte instead."""
    return sorted((u, b) for b, u in enumerate(to_ucs2))


def key(name):
    """A name as the lookup compares it: its ASCII letters and digits, in
    upper case."""
    return "".join(c for c in name if c.isascii() and c.isalnum()).upper()


def names_of(codecs):
    """(key, codec) for every name of every codec, sorted by key."""
    aliases = {}
    for alias, codec in encodings.aliases.aliases.items():
        aliases.setdefault(SAME_CODEC.get(codec, codec), []).append(alias)
    by_key = {}
    for codec in codecs:
        spellings = [TABLE_NAMES.get(codec, codec.upper().replace("_", "-")), codec]
        spellings += aliases.get(codec, []) + EXTRA_NAMES.get(codec, [])
        for spelling in spellings:
            k = key(spelling)
            if by_key.setdefault(k, codec) != codec:
                raise SystemExit(f"{spelling}: names both {by_key[k]} and {codec}")
    return sorted(by_key.items())


def c_name(codec):
    return C_NAMES.get(codec, "sp81CodePage_" + codec)


def rows(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("        " + ", ".join(fmt(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


def main():
    codecs = single_byte_codecs()
    w = sys.stdout.write
    w("/* Generated by gen_codepages.py from Python's codecs; do not edit. */\n")
    w('#include "EncodingCodePages.h"\n')
    w('#include "EncodingCodePageList.h"\n')
    for codec in codecs:
        name = TABLE_NAMES.get(codec, codec.upper().replace("_", "-"))
        to_ucs2 = units(codec)
        pairs = reverse(to_ucs2)
        w("\n")
        w(f"/* {name}, from Python codec {codec}. */\n")
        w(f"const tsp81_CodePage {c_name(codec)} = {{\n")
        w(f'    "{name}",\n')
        w("    {\n")
        w(rows(to_ucs2, 8, lambda u: f"0x{u:04X}") + "\n")
        w("    },\n")
        w("    {\n")
        w(rows(pairs, 4, lambda p: f"{{0x{p[0]:04X}, 0x{p[1]:02X}}}") + "\n")
        w("    },\n")
        w("};\n")
    w("\n/* Every table, in the order above. */\n")
    w("const tsp81_CodePage *const sp81CodePageList[] = {\n")
    for codec in codecs:
        w(f"    &{c_name(codec)},\n")
    w("};\n")
    w("const unsigned int sp81CodePageListLength = sizeof sp81CodePageList / sizeof sp81CodePageList[0];\n")
    w("\n/* Every name, its ASCII letters and digits in upper case, sorted. */\n")
    w("const tsp81_CodePageName sp81CodePageNames[] = {\n")
    for k, codec in names_of(codecs):
        w(f'    {{"{k}", &{c_name(codec)}}},\n')
    w("};\n")
    w("const unsigned int sp81CodePageNamesLength = sizeof sp81CodePageNames / sizeof sp81CodePageNames[0];\n")


if __name__ == "__main__":
    main()
