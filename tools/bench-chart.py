#!/usr/bin/python3
"""Draws clientrte's measured throughput beside other libraries as an SVG.

Needs matplotlib: Debian's python3-matplotlib, run by /usr/bin/python3.
Reads Google Benchmark JSON files (--benchmark_out=FILE
--benchmark_out_format=json) of encoding_bench and crypto_bench; a row's
figure is the median over its repetitions, and rows that failed are left out.

Pairing: a row whose name carries an anchor's word (Simdutf, Icu, Iconv or
OpenSSL_, at its start or after "BM_") measures that library; without the
word it is clientrte's row of the same name, so SimdutfSized/Utf8ToUcs2/cjk/64
stands beside Sized/Utf8ToUcs2/cjk/64 and BM_OpenSSL_MD5/64 beside BM_MD5/64.
ALIASES maps the anchor rows named otherwise. A clientrte row without any
anchor, and an anchor that was not built (simdutf without
CLIENTRTE_SIMDUTF_DIR), leave no bar.

One panel per size in --sizes: a row's size is its last "/<bytes>" argument,
or, for a row without one, the bytes it processed per iteration (nearest
panel). Each bar is clientrte's throughput divided by the anchor's on the
same operation, text and size; right of 1, clientrte is faster.
"""

import argparse
import collections
import json
import math
import re
import socket
import statistics
import sys

# The libraries measured beside clientrte: chart name, word in the row name, colour.
ANCHORS = [
    ("simdutf", "Simdutf", "#4c72b0"),
    ("ICU", "Icu", "#dd8452"),
    ("iconv", "Iconv", "#55a868"),
    ("OpenSSL", "OpenSSL_", "#c44e52"),
]
LIBRARY = "clientrte"
_ANCHOR_WORD = re.compile(r"^(BM_)?(" + "|".join(w for _, w, _ in ANCHORS) + ")")
_ANCHOR_BY_WORD = {w: name for name, w, _ in ANCHORS}

# Anchor rows (with the anchor's word taken out) whose clientrte twin has
# another name: (pattern, replacement) on the whole name.
ALIASES = [
    (r"^BM_Utf8ToUtf16LE/", "BM_ConvertToUTF16/"),  # simdutf
    (r"^BM_Utf8ToUtf16Sized/", "BM_ConvertToUTF16/"),  # ICU
    (r"^BM_Utf16LEToUtf8/", "BM_ConvertFromUTF16/"),
    (r"^BM_Utf16ToUtf8Sized/", "BM_ConvertFromUTF16/"),
    (r"^BM_Utf8ToUtf16/", "BM_Utf8ToUcs2Swapped/"),  # ICU writes the native order
    (r"^BM_Utf16ToUtf8/", "BM_Ucs2ToUtf8/"),
    (r"^BM_Utf8ToUtf16BE/", "BM_Utf8ToUcs2/"),  # iconv
    (r"^BM_Utf16BEToUtf8/", "BM_Ucs2ToUtf8/"),
    (r"^BM_Latin1ToUcs2/", "BM_AsciiToUcs2/"),
    (r"^BM_Utf8ToLatin1/", "BM_Utf8ToAscii/"),
    (r"^BM_HMACMD5Reused/64$", "BM_HMACMD5Imported"),  # OpenSSL
]

_UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
_SIZE_ARG = re.compile(r"/(\d+)$")


def classify(name):
    """(library, the clientrte row name it stands beside) for a row name."""
    m = _ANCHOR_WORD.match(name)
    if not m:
        return LIBRARY, name
    twin = (m.group(1) or "") + name[m.end():]
    for pattern, replacement in ALIASES:
        twin, n = re.subn(pattern, replacement, twin)
        if n:
            break
    return _ANCHOR_BY_WORD[m.group(2)], twin


# One benchmark row: bytes (or runs) per second, bytes per run, place in the input.
Row = collections.namedtuple("Row", "rate bytes_per_run order")


def read_rows(documents):
    """The rows of Google Benchmark JSON documents, each a median over its repetitions."""
    runs = {}
    medians = {}
    order = {}
    for doc in documents:
        for b in doc.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            name = b.get("run_name", b["name"])
            order.setdefault(name, len(order))
            seconds = b.get("cpu_time", 0) * _UNIT_SECONDS.get(b.get("time_unit", "ns"), 0)
            if seconds <= 0:
                continue
            bps = b.get("bytes_per_second")
            sample = (bps if bps else 1.0 / seconds, bps * seconds if bps else None)
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[name] = sample
            else:
                runs.setdefault(name, []).append(sample)
    rows = {}
    for name in order:
        if name in medians:
            rate, size = medians[name]
        elif name in runs:
            rate = statistics.median(r for r, _ in runs[name])
            size = runs[name][0][1]
        else:
            continue
        rows[name] = Row(rate, size, order[name])
    return rows


def size_of(row_name, rows, sizes):
    """The panel size of a clientrte row, or None when it fits no panel."""
    m = _SIZE_ARG.search(row_name)
    if m:
        size = int(m.group(1))
        return size if size in sizes else None
    bytes_per_run = rows[row_name].bytes_per_run
    if not bytes_per_run:
        return None
    nearest = min(sizes, key=lambda s: abs(math.log(bytes_per_run / s)))
    return nearest if abs(math.log(bytes_per_run / nearest)) < math.log(4) else None


def family(name):
    """A row's operation, its name without text and size: Sized/Utf8ToUcs2 of .../cjk/64."""
    label = _SIZE_ARG.sub("", name)
    return label.rsplit("/", 1)[0]


def pairs(rows, sizes):
    """{label: {size: {anchor: ratio}}} in the order of the clientrte rows."""
    anchors = {}
    for name in rows:
        library, twin = classify(name)
        if library != LIBRARY and twin in rows:
            anchors.setdefault(twin, {})[library] = rows[name].rate
    # Rows of one operation together (its corpora in the bench's order), the
    # operations in the order the bench first runs them.
    first = {}
    for name in sorted(anchors, key=lambda n: rows[n].order):
        first.setdefault(family(name), rows[name].order)
    table = {}
    for name in sorted(anchors, key=lambda n: (first[family(n)], rows[n].order)):
        size = size_of(name, rows, sizes)
        if size is None:
            continue
        label = _SIZE_ARG.sub("", name)
        ratios = {a: rows[name].rate / rate for a, rate in anchors[name].items()}
        table.setdefault(label, {})[size] = ratios
    return table


def size_text(size):
    for unit, factor in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= factor and size % factor == 0:
            return "%d %s" % (size // factor, unit)
    return "%d B" % size


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return None


def provenance(documents, machine):
    """The line under the chart: machine, date, vector levels, repetitions."""
    contexts = [d.get("context", {}) for d in documents]
    c = contexts[0] if contexts else {}
    if not machine:
        machine = c.get("cpu")
    if not machine and c.get("host_name") == socket.gethostname():
        machine = cpu_model()
    cpus = "%s CPUs at %s MHz" % (c.get("num_cpus", "?"), c.get("mhz_per_cpu", "?"))
    machine = "%s (%s)" % (machine, cpus) if machine else cpus
    dates = sorted({x.get("date", "")[:10] for x in contexts if x.get("date")})
    levels = []
    for key, library in (("clientrte_simd", LIBRARY), ("simdutf", "simdutf")):
        level = next((x[key] for x in contexts if key in x), None)
        if level:
            levels.append("%s %s" % (library, level))
    reps = max((b.get("repetitions", 1) for d in documents for b in d.get("benchmarks", [])),
               default=1)
    text = "Measured on %s, %s" % (machine, " and ".join(dates) or "date unknown")
    if levels:
        text += "; vector code: " + ", ".join(levels)
    text += "; rates from CPU time, %s." % ("median of %d repetitions" % reps if reps > 1
                                             else "one repetition")
    return text


def draw(table, sizes, footer, out):
    try:
        import matplotlib
    except ImportError:
        sys.exit("bench-chart: needs matplotlib: apt-get install python3-matplotlib, "
                 "then run the script with /usr/bin/python3")
    matplotlib.use("svg")
    import matplotlib.pyplot as plt
    from matplotlib import ticker

    # Text stays text and ids stay put, so the SVG is small and diffs as text.
    plt.rcParams.update({"svg.fonttype": "none", "svg.hashsalt": "clientrte",
                         "font.size": 8})
    colours = {name: colour for name, _, colour in ANCHORS}
    bar = 0.8
    gap, family_gap = 0.4, 1.0
    slots = []  # (label, anchors, space above) per row, top to bottom
    for label, by_size in table.items():
        used = [a for a, _, _ in ANCHORS if any(a in r for r in by_size.values())]
        above = gap if slots and family(slots[-1][0]) == family(label) else family_gap
        slots.append((label, used, above if slots else 0))
    height = sum(len(u) + above for _, u, above in slots)
    ratios = [r for by_size in table.values() for d in by_size.values() for r in d.values()]
    lo = min(ratios + [0.5]) / 1.6
    hi = max(ratios + [2.0]) * 2.2

    fig, axes = plt.subplots(1, len(sizes), sharey=True, squeeze=False,
                             figsize=(4.2 * len(sizes) + 2.6, 1.0 + 0.12 * height))
    for ax, size in zip(axes[0], sizes):
        y = 0.0
        ticks = []
        for label, used, above in slots:
            y += above
            ticks.append(y + (len(used) - 1) / 2)
            for a in used:
                r = table[label].get(size, {}).get(a)
                if r is not None:
                    ax.barh(y, r - 1, left=1, height=bar, color=colours[a])
                    ax.text(r * 1.06 if r >= 1 else r / 1.06, y, "%.2g" % r, va="center",
                            ha="left" if r >= 1 else "right", fontsize=6)
                y += 1
        ax.set_xscale("log")
        ax.set_xlim(lo, hi)
        ax.xaxis.set_major_locator(ticker.LogLocator(subs=(1, 2, 5)))
        ax.xaxis.set_major_formatter(ticker.FuncFormatter(lambda v, _: "%g" % v))
        ax.xaxis.set_minor_locator(ticker.NullLocator())
        ax.set_ylim(y - 0.4, -0.6)
        ax.axvline(1, color="black", linewidth=0.8)
        ax.grid(axis="x", which="major", linewidth=0.4, alpha=0.5)
        ax.set_title(size_text(size))
        ax.set_yticks(ticks)
        ax.set_yticklabels([label for label, _, _ in slots])
        ax.tick_params(axis="y", length=0)
    names = [n for n, _, _ in ANCHORS if any(n in used for _, used, _ in slots)]
    handles = [plt.Rectangle((0, 0), 1, 1, color=colours[n]) for n in names]
    fig.legend(handles, ["clientrte ÷ " + n for n in names], loc="upper center",
               ncol=len(names), frameon=False, bbox_to_anchor=(0.5, 1.0))
    fig.supxlabel("clientrte's throughput ÷ the other library's (log scale; right of 1, "
                  "clientrte is faster)\n" + footer, fontsize=7)
    fig.tight_layout(rect=(0, 0, 1, 1 - 0.35 / fig.get_figheight()))
    fig.savefig(out, format="svg", metadata={"Date": None})


def byte_counts(text):
    try:
        sizes = [int(s) for s in text.split(",")]
    except ValueError:
        sizes = []
    if not sizes or min(sizes) <= 0:
        raise argparse.ArgumentTypeError("expected byte counts such as 64,1048576")
    return sizes


def main(argv):
    p = argparse.ArgumentParser(prog="tools/bench-chart.py", description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("results", nargs="+", help="Google Benchmark JSON files")
    p.add_argument("-o", "--output", default="docs/bench-chart.svg",
                   help="SVG file to write (default: docs/bench-chart.svg)")
    p.add_argument("--sizes", default=[64, 1048576], type=byte_counts,
                   help="bytes per panel, comma-separated (default: 64,1048576)")
    p.add_argument("--machine", help="processor to name under the chart (default: the "
                   "results' 'cpu' context, else this machine's when it ran them)")
    args = p.parse_args(argv)
    documents = []
    for path in args.results:
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            sys.exit("bench-chart: %s: %s" % (path, e))
        if not isinstance(doc, dict) or not isinstance(doc.get("benchmarks"), list):
            sys.exit("bench-chart: %s: not a Google Benchmark JSON report" % path)
        documents.append(doc)
    table = pairs(read_rows(documents), args.sizes)
    if not table:
        sys.exit("bench-chart: no clientrte row with another library beside it in "
                 + ", ".join(args.results))
    draw(table, args.sizes, provenance(documents, args.machine), args.output)
    print("bench-chart: %d rows to %s" % (len(table), args.output))


if __name__ == "__main__":
    main(sys.argv[1:])
