#!/usr/bin/env python3
"""Names every test that could not run, and what would let it run.

A test that ctest saw skipped as a whole (its exit code 77: no X server could start, a tool is
missing) fails the run, so that a run that could not try a binary never reads as passed; each
is named with the last lines of its output and the step that mends the cause seen there.

A test case skipped inside a binary that passed is named too, from the binary's own XML report
(GTEST_OUTPUT=xml:REPORTS/): one that cannot run as this user by design (another user's end
needs root; root writes through mode bits) or that this machine cannot offer (a second file
system, user namespaces) is listed without failing the run; one skipped for a missing tool
fails it, as a binary skipped whole does.

Usage: skipped_tests.py JUNIT.xml [REPORTS]   (JUNIT.xml from ctest --output-junit)"""
import glob
import os
import re
import shutil
import sys
import xml.etree.ElementTree as ET

# Where Debian puts the programs the tests start, should the PATH leave them out.
PROGRAM_FOLDERS = ["/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"]
X_SOCKETS = "/tmp/.X11-unix"


def off_the_path(tool):
    """The folder that holds `tool` when the PATH does not lead to it, else None."""
    if shutil.which(tool):
        return None
    for folder in PROGRAM_FOLDERS:
        if os.access(os.path.join(folder, tool), os.X_OK):
            return folder
    return None


def sockets_folder_fit():
    """The X servers' socket folder is one this user can make a socket in, or can be made."""
    try:
        mode = os.stat(X_SOCKETS).st_mode
    except FileNotFoundError:
        return os.access(os.path.dirname(X_SOCKETS), os.W_OK)
    except OSError:
        return False
    return os.access(X_SOCKETS, os.W_OK | os.X_OK) and (os.geteuid() == 0 or mode & 0o1777 == 0o1777)


def missing_tool(text):
    """The tool a skip says is missing, if it names one ("xprop (x11-utils) is not installed")."""
    m = re.search(r"([A-Za-z][\w.+-]*)(?: \([^)]*\))? is not installed", text)
    return m.group(1) if m else None


def hint(text):
    """The step that mends the cause `text` (a skip's message or output) tells of."""
    low = text.lower()
    if "failed to find a socket to listen on" in low or X_SOCKETS in text:
        if not sockets_folder_fit():
            return (f"the X server could not make its socket in {X_SOCKETS}: that folder must "
                    f"be one every user may write, as root makes it (sudo mkdir -p {X_SOCKETS} "
                    f"&& sudo chown root:root {X_SOCKETS} && sudo chmod 1777 {X_SOCKETS})")
        return (f"{X_SOCKETS} is fit now; the X server's own words above say why it found no "
                "display to listen on (every number taken?)")
    tool = missing_tool(text)
    if tool is None and "xvfb" in low and ("not installed" in low or "no x server" in low):
        tool = "Xvfb"
    if tool:
        folder = off_the_path(tool)
        if folder:
            return (f"{tool} is installed in {folder}, which is not on the PATH: run the test "
                    f"command with it there (PATH=$PATH:{folder} scripts/test.sh)")
        return f"{tool} is not installed: scripts/deps.sh installs it"
    if "libxtst" in low or "xtest" in low:
        return "libXtst is not installed: scripts/deps.sh installs it"
    if "no x server could start" in low:
        return "the X server's own words above say why it could not start"
    return None


def design(reason):
    """(what would let a case skipped for `reason` run, whether its skip fails the run)."""
    low = reason.lower()
    root = os.geteuid() == 0
    if "needs root" in low or "another user" in low:
        return ("run the test command as root (sudo scripts/test.sh)", root)
    if "root writes through" in low:
        return ("run the test command as an ordinary user (without sudo)", not root)
    mend = hint(reason)
    if mend and ("not installed" in low or "no nginx" in low or "not available" in low or
                 "xtest" in low or "no x server" in low):
        return (mend, True)
    if "no nginx" in low or "nginx not available" in low:
        return ("nginx is not installed or did not start: scripts/deps.sh installs it", True)
    return ("none here: this machine or road cannot offer what they need", False)


def whole_skips(junit):
    try:
        root = ET.parse(junit).getroot()
    except (OSError, ET.ParseError) as e:
        sys.exit(f"no readable test results in {junit}: {e}")
    return [t for t in root.iter("testcase") if t.find("skipped") is not None]


def case_skips(reports, skipped_whole):
    """(binary, case, reason) of every case a passing binary's report shows as skipped."""
    found = []
    paths = sorted(glob.glob(os.path.join(reports, "*.xml")))
    names = {os.path.splitext(os.path.basename(p))[0] for p in paths}
    for path in paths:
        binary = os.path.splitext(os.path.basename(path))[0]
        # A test that runs itself again in a child (a small disk of its own) leaves the child's
        # report beside its binary's as BINARY_1.xml: the same binary.
        base = re.sub(r"_\d+$", "", binary)
        if base != binary and base in names:
            binary = base
        if binary in skipped_whole:
            continue
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            print(f"unreadable test report {path}: {e}", file=sys.stderr)
            continue
        for case in root.iter("testcase"):
            skip = case.find("skipped")
            if skip is None and case.get("result") != "skipped":
                continue
            said = (skip.get("message") if skip is not None else "") or ""
            said = said.split("Google Test trace:")[0]  # the scopes it ran in follow
            # The message is "file:line", then what the test said.
            lines = [l.strip() for l in said.splitlines() if l.strip()]
            if len(lines) > 1 and re.fullmatch(r"\S+:\d+", lines[0]):
                lines = lines[1:]
            reason = " ".join(lines)
            entry = (binary, f"{case.get('classname')}.{case.get('name')}",
                     reason or "(no reason given)")
            if entry not in found:
                found.append(entry)
    return found


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    failed = False
    whole = whole_skips(sys.argv[1])
    for t in whole:
        out = (t.findtext("system-out") or "").strip().splitlines()[-10:]
        print(f"SKIPPED as a whole: {t.get('name')}", file=sys.stderr)
        for line in out:
            print(f"    {line}", file=sys.stderr)
        mend = hint("\n".join(out)) or "its output above says why; scripts/deps.sh installs " \
            "the tools the tests need"
        print(f"  to run it: {mend}", file=sys.stderr)
    if whole:
        print(f"{len(whole)} test(s) could not run here: the run fails until they can",
              file=sys.stderr)
        failed = True

    if len(sys.argv) == 3:
        cases = case_skips(sys.argv[2], {t.get("name") for t in whole})
        groups = {}
        for binary, name, reason in cases:
            mend, fails = design(reason)
            groups.setdefault((mend, fails), []).append((binary, name, reason))
        if cases:
            print(f"{len(cases)} test case(s) skipped inside binaries that ran:", file=sys.stderr)
        for (mend, fails), members in sorted(groups.items(), key=lambda g: g[0][1]):
            verdict = "failing the run" if fails else "not failing the run"
            print(f"  {verdict}; to run them: {mend}", file=sys.stderr)
            for binary, name, reason in members:
                print(f"    {binary}: {name}: {reason}", file=sys.stderr)
            failed = failed or fails
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
