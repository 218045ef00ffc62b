#!/usr/bin/env python3
"""Reports the last ctest run of a build from the JUnit file that the test
presets have ctest write (Testing/ctest-junit.xml in the build folder).

Usage: tools/ctest-report.py BUILD_DIR           one line per skipped test
       tools/ctest-report.py --counts BUILD_DIR  "PASSED FAILED SKIPPED"

A skipped test's reason is its own skip message: the lines between
GoogleTest's "file:line: Skipped" and "[  SKIPPED ]", or else the last line
that a test skipping by its exit code printed. A test that ctest could not
start counts as failed, as ctest counts it. Exits with 1 when the build
has no such file (ctest did not run there).
"""
import re
import sys
import xml.etree.ElementTree as ET

JUNIT = "Testing/ctest-junit.xml"
GTEST_SKIP = re.compile(r": Skipped\n(.*?)\n\[  SKIPPED \]", re.S)


def reason(case):
    out = case.findtext("system-out") or ""
    found = GTEST_SKIP.search(out)
    if found:
        lines = found.group(1).splitlines()
    else:
        lines = out.splitlines()[-1:]
    text = " ".join(line.strip() for line in lines if line.strip())
    return text or case.find("skipped").get("message") or "no reason given"


def main(argv):
    counts = len(argv) == 3 and argv[1] == "--counts"
    if len(argv) != 2 and not counts:
        sys.exit(__doc__.split("\n\n")[1])
    path = argv[-1].rstrip("/") + "/" + JUNIT
    try:
        cases = ET.parse(path).getroot().iter("testcase")
    except (OSError, ET.ParseError) as error:
        print(f"ctest-report: no test results in {path}: {error}", file=sys.stderr)
        return 1
    passed = failed = 0
    skipped = []
    for case in cases:
        skip = case.find("skipped")
        # ctest also files a test it could not start ("Unable to find
        # executable") as skipped, but counts it as failed: so do we.
        if skip is not None and skip.get("message", "").startswith("SKIP_"):
            skipped.append((case.get("name"), reason(case)))
        elif skip is not None or case.find("failure") is not None:
            failed += 1
        elif case.get("status") == "run":
            passed += 1
    if counts:
        print(passed, failed, len(skipped))
    else:
        for name, why in skipped:
            print(f"skipped: {name}: {why}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
