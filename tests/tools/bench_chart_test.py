"""tools/bench-chart.py: which rows stand side by side, and the chart it draws."""

import importlib.util
import json
import os
import sys
import tempfile
import unittest

_SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "bench-chart.py")
_spec = importlib.util.spec_from_file_location("bench_chart", _SCRIPT)
chart = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(chart)


def run(name, bytes_per_second=None, cpu_ns=100.0, **extra):
    row = {"name": name, "run_name": name, "run_type": "iteration", "repetitions": 1,
           "cpu_time": cpu_ns, "real_time": cpu_ns, "time_unit": "ns"}
    if bytes_per_second:
        row["bytes_per_second"] = bytes_per_second
    row.update(extra)
    return row


def median(name, bytes_per_second, cpu_ns=100.0):
    return run(name + "_median", bytes_per_second, cpu_ns, run_name=name, run_type="aggregate",
               aggregate_name="median", repetitions=3)


class Pairing(unittest.TestCase):
    def test_names(self):
        cases = [
            ("Sized/Utf8ToUcs2/cjk/64", "clientrte", "Sized/Utf8ToUcs2/cjk/64"),
            ("SimdutfSized/Utf8ToUcs2/cjk/64", "simdutf", "Sized/Utf8ToUcs2/cjk/64"),
            ("IcuSized/Utf8ToUcs2/cjk/64", "ICU", "Sized/Utf8ToUcs2/cjk/64"),
            ("IconvSized/Utf8ToUcs2/cjk/64", "iconv", "Sized/Utf8ToUcs2/cjk/64"),
            ("BM_IconvUcs2Swap/latin", "iconv", "BM_Ucs2Swap/latin"),
            ("BM_OpenSSL_MD5/64", "OpenSSL", "BM_MD5/64"),
            ("BM_IcuUtf8ToUtf16Sized/emoji/16", "ICU", "BM_ConvertToUTF16/emoji/16"),
            ("BM_SimdutfUtf16LEToUtf8/ascii/1024", "simdutf", "BM_ConvertFromUTF16/ascii/1024"),
            ("BM_IcuUtf16ToUtf8/cjk", "ICU", "BM_Ucs2ToUtf8/cjk"),
            ("BM_IconvUtf8ToUtf16BE/latin", "iconv", "BM_Utf8ToUcs2/latin"),
            ("BM_OpenSSL_HMACMD5Reused/64", "OpenSSL", "BM_HMACMD5Imported"),
            ("BM_Memcpy/1048576", "clientrte", "BM_Memcpy/1048576"),
        ]
        for name, library, twin in cases:
            with self.subTest(name=name):
                self.assertEqual(chart.classify(name), (library, twin))

    def test_ratios(self):
        # simdutf was not built, the ICU twin failed, BM_MD5 has no twin; the
        # rows without a size argument go by the bytes they process per run.
        doc = {"benchmarks": [
            median("Sized/Latin1ToUcs2/latin/64", 3e9),
            median("IconvSized/Latin1ToUcs2/latin/64", 1e9),
            run("IcuSized/Latin1ToUcs2/latin/64", 1e9, error_occurred=True),
            run("BM_MD5/64", 1e9),
            run("Sized/Latin1ToUcs2/latin/1048576", 8e9),
            run("Sized/Latin1ToUcs2/latin/1048576", 1e9),
            run("Sized/Latin1ToUcs2/latin/1048576", 2e9),
            run("IconvSized/Latin1ToUcs2/latin/1048576", 1e9),
            run("BM_HMACMD5Imported", 64e7, cpu_ns=100.0),
            run("BM_OpenSSL_HMACMD5Reused/64", 16e7, cpu_ns=400.0),
            run("BM_Ucs2Swap/latin", 4e9, cpu_ns=250e3),
            run("BM_IconvUcs2Swap/latin", 1e9, cpu_ns=1e6),
        ]}
        table = chart.pairs(chart.read_rows([doc]), [64, 1048576])
        self.assertEqual(list(table.items()), [
            ("Sized/Latin1ToUcs2/latin", {64: {"iconv": 3.0}, 1048576: {"iconv": 2.0}}),
            ("BM_HMACMD5Imported", {64: {"OpenSSL": 4.0}}),
            ("BM_Ucs2Swap/latin", {1048576: {"iconv": 4.0}}),
        ])


_HAVE_MATPLOTLIB = importlib.util.find_spec("matplotlib") is not None


@unittest.skipUnless(_HAVE_MATPLOTLIB, "matplotlib not installed (Debian: python3-matplotlib)")
class Drawing(unittest.TestCase):
    def test_svg_names_rows_machine_and_date(self):
        doc = {"context": {"date": "2026-05-04T10:00:00+00:00", "num_cpus": 2,
                           "mhz_per_cpu": 3000, "cpu": "Test CPU 9000",
                           "clientrte_simd": "avx2"},
               "benchmarks": [run("BM_MD5/64", 2e9), run("BM_OpenSSL_MD5/64", 1e9),
                              run("Sized/Utf8ToUcs2/cjk/64", 1e9),
                              run("SimdutfSized/Utf8ToUcs2/cjk/64", 4e9)]}
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "in.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(doc, f)
            out = os.path.join(d, "chart.svg")
            chart.main(["-o", out, path])
            with open(out, encoding="utf-8") as f:
                svg = f.read()
            chart.main(["-o", out + "2", path])
            with open(out + "2", encoding="utf-8") as f:
                self.assertEqual(f.read(), svg, "the same results give the same file")
        for text in ("BM_MD5", "Sized/Utf8ToUcs2/cjk", "Test CPU 9000", "2026-05-04",
                     "clientrte avx2", "clientrte ÷ simdutf", "clientrte ÷ OpenSSL", ">2<",
                     ">0.25<"):
            self.assertIn(text, svg)
        self.assertNotIn("ICU", svg)


if __name__ == "__main__":
    sys.exit(unittest.main())
