#!/usr/bin/env python3
"""Writes sp81CodePageTables.cpp, the code page tables of the encoding
component, from Python's own codecs; with --python-names the list of
names of Python's codec registry that the lookup's test looks up, and with
--check-python-names whether such a list agrees with this Python's registry.

Usage: python3 gen_codepages.py > sp81CodePageTables.cpp
       python3 gen_codepages.py --python-names > ../../tests/encoding/CodePagePythonNames.inc
       python3 gen_codepages.py --check-python-names ../../tests/encoding/CodePagePythonNames.inc

Every single-byte codec of Python's standard library becomes one table. Each
table maps the 256 byte values to UCS-2 units; a byte value that the codec
leaves undefined maps to the unit of the same number, or to a private-use
unit where the codec already uses that number (see units). The names
a code page is found by are its table name, the codec's name and every alias
that Python's codec registry knows for it, plus a few usual spellings. The
lookup compares the ASCII letters and digits of a name in upper case and
skips every other character, as Python's registry takes every run of them for
one separator; the generator stops when that would let any name that Python's
registry knows find another code page than the registry gives.
"""

import codecs
import encodings
import encodings.aliases
import importlib
import pkgutil
import re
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


def python_codec(name):
    """The name of the codec that Python's registry finds for `name`, or None."""
    try:
        return codecs.lookup(name).name
    except LookupError:
        return None


def python_names():
    """Every name that Python's codec registry knows: its aliases and the
    modules of the encodings package that are codecs. Any name the registry
    finds normalises to one of these."""
    names = set(encodings.aliases.aliases)
    for module in pkgutil.iter_modules(encodings.__path__):
        if python_codec(module.name) is not None:
            names.add(module.name)
    return sorted(names)


def check_against_python(names):
    """Stops unless every name that Python's registry knows, and every
    spelling the tables add, finds either nothing or the registry's own codec
    among `names` ((key, codec) pairs)."""
    by_key = dict(names)
    added = list(TABLE_NAMES.values()) + [s for extra in EXTRA_NAMES.values() for s in extra]
    for name in python_names() + added:
        codec = by_key.get(key(name))
        wanted = python_codec(name)
        if codec is not None and wanted is not None and python_codec(codec) != wanted:
            raise SystemExit(f"{name}: finds {codec}, Python's registry gives {wanted}")


def names_of(single_byte):
    """(key, codec) for every name of every codec, sorted by key."""
    aliases = {}
    for alias, codec in encodings.aliases.aliases.items():
        aliases.setdefault(SAME_CODEC.get(codec, codec), []).append(alias)
    by_key = {}
    for codec in single_byte:
        spellings = [table_name(codec), codec]
        spellings += aliases.get(codec, []) + EXTRA_NAMES.get(codec, [])
        for spelling in spellings:
            k = key(spelling)
            if by_key.setdefault(k, codec) != codec:
                raise SystemExit(f"{spelling}: names both {by_key[k]} and {codec}")
    return sorted(by_key.items())


def table_name(codec):
    return TABLE_NAMES.get(codec, codec.upper().replace("_", "-"))


def c_name(codec):
    return C_NAMES.get(codec, "sp81CodePage_" + codec)


def rows(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("        " + ", ".join(fmt(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


# What replaces the "_" of a registry name in the respelled names of the
# --python-names list, in turn; a "." only where the registry reads it as "_".
RESPELL_SEPARATORS = " -:/.+,;()#"


def respelled(name):
    """`name` of Python's registry as a client might write it: its "_"
    replaced by other separators, in upper case or not, and between
    separators or not, each chosen by the name itself so that the list of
    another Python version differs only in its other names. Python's registry
    finds the same codec by it."""
    n = sum(map(ord, name))
    out = []
    for j, c in enumerate(name):
        out.append(RESPELL_SEPARATORS[(n + j) % len(RESPELL_SEPARATORS)] if c == "_" else c)
    text = "".join(out)
    if n % 2 == 0:
        text = text.upper()
    if n % 3 == 0:
        text = f" <{text}> "
    if python_codec(text) != python_codec(name):
        text = name.replace("_", " ")
    return text


def tables_by_python_codec(single_byte):
    """Table names by the name of the codec that Python's registry gives."""
    return {python_codec(codec): table_name(codec) for codec in single_byte}


def write_python_names(single_byte):
    """The names of Python's registry, respelled, each with the table it
    finds: that of the registry's codec, or none for a codec of another kind."""
    tables = tables_by_python_codec(single_byte)
    w = sys.stdout.write
    w("/* Generated by gen_codepages.py --python-names from Python's codec registry;\n")
    w(" * do not edit. Every name the registry knows, respelled, and the table it\n")
    w(" * finds (none for a codec that is not a single-byte code page). */\n")
    for name in python_names():
        wanted = python_codec(name)
        if wanted is None:
            continue  # a codec of another system, such as mbcs
        table = tables.get(wanted)
        target = f'"{table}"' if table is not None else "nullptr"
        w(f'{{"{respelled(name)}", {target}}},\n')


def check_python_names(single_byte, path):
    """Stops unless every name of the list at `path` finds in this Python's
    registry the table the list gives, or a codec of another kind where it
    gives none. Names that another Python version added or dropped are
    passed over; the generator's own check covers every name of this one."""
    tables = tables_by_python_codec(single_byte)
    with open(path, encoding="ascii") as listed:
        for line in listed:
            entry = re.fullmatch(r'\{"([^"\\]*)", (?:"([^"]*)"|nullptr)\},\n', line)
            if entry is None:
                continue
            name, table = entry.groups()
            wanted = python_codec(name)
            if wanted is not None and tables.get(wanted) != table:
                raise SystemExit(f"{path}: {name!r} lists {table}, the registry gives {wanted}")


def write_tables(single_byte, names):
    w = sys.stdout.write
    w("/* Generated by gen_codepages.py from Python's codecs; do not edit. */\n")
    w('#include "EncodingCodePages.h"\n')
    w('#include "EncodingCodePageList.h"\n')
    for codec in single_byte:
        name = table_name(codec)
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
    for codec in single_byte:
        w(f"    &{c_name(codec)},\n")
    w("};\n")
    w("const unsigned int sp81CodePageListLength = sizeof sp81CodePageList / sizeof sp81CodePageList[0];\n")
    w("\n/* Every name, its ASCII letters and digits in upper case, sorted. */\n")
    w("const tsp81_CodePageName sp81CodePageNames[] = {\n")
    for k, codec in names:
        w(f'    {{"{k}", &{c_name(codec)}}},\n')
    w("};\n")
    w("const unsigned int sp81CodePageNamesLength = sizeof sp81CodePageNames / sizeof sp81CodePageNames[0];\n")


def main():
    args = sys.argv[1:]
    checking = len(args) == 2 and args[0] == "--check-python-names"
    if args not in ([], ["--python-names"]) and not checking:
        raise SystemExit("usage: gen_codepages.py [--python-names | --check-python-names LIST]")
    single_byte = single_byte_codecs()
    names = names_of(single_byte)
    check_against_python(names)
    if args == ["--python-names"]:
        write_python_names(single_byte)
    elif checking:
        check_python_names(single_byte, args[1])
    else:
        write_tables(single_byte, names)


if __name__ == "__main__":
    main()
