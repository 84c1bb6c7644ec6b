#!/usr/bin/env python3
"""Fails when ctest skipped a test as a whole (its exit code 77: no X server could start, a
tool is missing), so that a run that could not try a binary never reads as passed. Names each
such test with the last lines of its output, which say why. Usage: skipped_tests.py JUNIT.xml
(ctest --output-junit)."""
import sys
import xml.etree.ElementTree as ET


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        root = ET.parse(sys.argv[1]).getroot()
    except (OSError, ET.ParseError) as e:
        sys.exit(f"no readable test results in {sys.argv[1]}: {e}")
    skipped = [t for t in root.iter("testcase") if t.find("skipped") is not None]
    for t in skipped:
        out = (t.findtext("system-out") or "").strip().splitlines()[-10:]
        print(f"SKIPPED as a whole: {t.get('name')}", file=sys.stderr)
        for line in out:
            print(f"    {line}", file=sys.stderr)
    if skipped:
        print(f"{len(skipped)} test(s) could not run here: the run fails until they can "
              "(scripts/deps.sh installs what they need)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
