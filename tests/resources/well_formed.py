#!/usr/bin/env python3
"""Whether a manifest is well-formed XML, asked of expat on the build host.

The resource tests read the manifest with XmlLite, the platform's own reader,
but under Wine that reader lets through much that Windows' refuses: an element
never closed, attributes given twice, prefixes never declared, unknown
entities. Expat with namespace processing refuses all of that, so the
well-formedness is settled here.

Two things that are well-formed XML are refused as well, because the tree the
resource tests build could not hold them faithfully: a DTD, whose entities
would change the text, and a prefix bound again inside its own scope, which
Wine's reader takes for the outer binding.

Usage: well_formed.py FILE...   exits 1 and says why and where for a file
that fails, 0 when every one passes.
"""
import sys
import xml.parsers.expat as expat


class _Refused(Exception):
    pass


def problem(data):
    """Why `data` (bytes) is refused, with its line and column; None when it passes."""
    parser = expat.ParserCreate(namespace_separator=" ")
    # The prefixes that open elements bind. The default namespace, which expat
    # reports as None, may be bound again at will: Wine's reader gets that right.
    bound = set()

    def start_namespace(prefix, _uri):
        if prefix in bound:
            raise _Refused(f"prefix '{prefix}' bound again inside its scope")
        if prefix is not None:
            bound.add(prefix)

    def end_namespace(prefix):
        bound.discard(prefix)

    def doctype(*_):
        raise _Refused("a DTD")

    parser.StartNamespaceDeclHandler = start_namespace
    parser.EndNamespaceDeclHandler = end_namespace
    parser.StartDoctypeDeclHandler = doctype
    try:
        parser.Parse(data, True)
    except expat.ExpatError as e:
        return f"{expat.ErrorString(e.code)} at line {e.lineno}, column {e.offset + 1}"
    except _Refused as e:
        line, column = parser.CurrentLineNumber, parser.CurrentColumnNumber
        return f"{e} at line {line}, column {column + 1}"
    return None


def main(paths):
    failed = False
    for path in paths:
        with open(path, "rb") as f:
            why = problem(f.read())
        if why:
            print(f"{path}: {why}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
