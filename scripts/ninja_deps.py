"""The files each object was compiled from, as a Ninja build recorded them.

Ninja reads each compiler's dependency file (-MD) into its own log and
deletes the file; `ninja -t deps` prints the log: an object a line, then its
files, indented."""

import os


def parse(text):
    """{object: [the files it was compiled from]} from the output of `ninja -t deps`."""
    found, current = {}, None
    for line in text.splitlines():
        if line and not line[0].isspace():
            current = found.setdefault(os.path.normpath(line.split(": #deps", 1)[0]), [])
        elif line.strip() and current is not None:
            current.append(line.strip())
    return found
