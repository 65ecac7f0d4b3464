#!/usr/bin/env python3
"""Checks a text file the zip carries for Windows: printable ASCII only, and
every line ended by CR LF, so that it reads the same in Notepad and with
`type` in cmd.exe. With --manual PAGE, also that it holds exactly the words
of the manual page as written for Windows, in order, none broken across two
lines (the words of a rendering so wide that groff breaks no line at all),
and nothing of what a Windows console does not have: terminals, signals,
Unix pagers and devices.

With --utf8, the text may hold any character in UTF-8, as a README does.

  text_check.py [--manual PAGE --groff GROFF] [--utf8] FILE
"""
import argparse
import re
import subprocess
import sys
import tempfile


def fail(path, message):
    print(f"{path}: {message}")
    sys.exit(1)


def unbroken_words(groff, page):
    # The degree sign as the text has it, a blank that never breaks; the
    # page's words for Windows, as the zip's text has them.
    with tempfile.NamedTemporaryFile("w", suffix=".roff") as prologue:
        prologue.write(".char \\[de] \\~\n.nr windows 1\n")
        prologue.flush()
        wide = subprocess.run(
            [groff, "-ww", "-man", "-Tascii", "-rLL=2000n", "-P-c", "-P-b", "-P-u",
             prologue.name, page],
            capture_output=True, check=True)
    if wide.stderr:
        sys.exit(f"groff on {page}: {wide.stderr.decode(errors='replace')}")
    return wide.stdout.decode("ascii").split()


# Words of Unix terminals and signals, which a text for cmd.exe must not
# use.
UNIX_WORDS = re.compile(
    r"\b(terminals?|tty|stty|signals?|SIG[A-Z]+|fg|bg|nohup|setsid|cron)\b|\| *less\b|/dev/\w+")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--manual")
    parser.add_argument("--groff", default="groff")
    parser.add_argument("--utf8", action="store_true")
    parser.add_argument("file")
    args = parser.parse_args()
    data = open(args.file, "rb").read()
    if not data:
        fail(args.file, "empty")
    if args.utf8:
        try:
            data.decode("utf-8")
        except UnicodeDecodeError as error:
            fail(args.file, f"not UTF-8: {error}")
    for at, byte in enumerate(data):
        if args.utf8 and byte >= 0x80:
            continue
        if not (0x20 <= byte <= 0x7E or byte in (0x0D, 0x0A)):
            fail(args.file, f"byte {byte:#04x} at {at} is not printable ASCII")
        if byte == 0x0A and (at == 0 or data[at - 1] != 0x0D):
            fail(args.file, f"a line ends in a bare LF at {at}")
        if byte == 0x0D and data[at + 1:at + 2] != b"\n":
            fail(args.file, f"a CR not followed by LF at {at}")
    if not data.endswith(b"\r\n"):
        fail(args.file, "the last line has no CR LF")
    if args.manual:
        words = data.decode("ascii").split()
        expected = unbroken_words(args.groff, args.manual)
        for at, (word, wanted) in enumerate(zip(words, expected)):
            if word != wanted:
                context = " ".join(words[max(0, at - 5):at + 3])
                fail(args.file, f"word {at} is '{word}', the page has '{wanted}': ... {context} ...")
        if len(words) != len(expected):
            fail(args.file, f"{len(words)} words, the page has {len(expected)}")
        for line in data.decode("ascii").splitlines():
            unix = UNIX_WORDS.search(line)
            if unix:
                fail(args.file, f"'{unix.group(0)}' is no word for Windows: {line.strip()}")


if __name__ == "__main__":
    main()
