#!/usr/bin/env python3
"""The strict check that the manifest must pass: what it takes and what it refuses."""
import contextlib
import io
import os
import tempfile
import unittest

from well_formed import main, problem


class WellFormed(unittest.TestCase):
    def test_takes_what_a_manifest_may_hold(self):
        cases = [
            ("namespaces, entities, CDATA, comments and instructions",
             "\ufeff<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- top -->\n"
             "<a xmlns=\"urn:one\" xmlns:p=\"urn:two\" k='v &amp; w' p:k='other'>"
             "<b><!-- inside -->x&lt;y<![CDATA[&z]]>&#x41;<?note ?></b><p:c/>"
             "<d xmlns=\"urn:three\">\n <e/></d><f xml:lang='en'/></a>\n"),
            ("the default namespace bound again inside its scope",
             "<a xmlns='urn:p'><b xmlns='urn:q'><c xmlns='urn:r'/></b></a>"),
            ("one prefix bound by siblings, each in its own scope",
             "<a><b xmlns:p='urn:p'><p:c/></b><d xmlns:p='urn:q'><p:e/></d></a>"),
        ]
        for name, text in cases:
            with self.subTest(name):
                self.assertIsNone(problem(text.encode("utf-8")))

    def test_refuses_malformed_text_and_says_why_and_where(self):
        cases = [
            ("empty", "", "no element found"),
            ("unclosed element", "<a><b></b>", "no element found"),
            ("ends after an empty child", "<a><b/>", "no element found"),
            ("ends in text", "<a>x", "no element found"),
            ("ends in a start tag", "<a k='1'", "unclosed token"),
            ("crossed tags", "<a><b></a></b>", "mismatched tag"),
            ("unquoted value", "<a k=v/>", "not well-formed"),
            ("'<' in a value", "<a k='<'/>", "not well-formed"),
            ("']]>' in text", "<a>]]></a>", "not well-formed"),
            ("no blank between attributes", "<a k='1'j='2'/>", "not well-formed"),
            ("unknown entity", "<a>&e;</a>", "undefined entity"),
            ("attribute twice", "<a k='1' k='2'/>", "duplicate attribute"),
            ("attribute twice through two prefixes",
             "<a xmlns:p='urn:p' xmlns:q='urn:p' p:k='1' q:k='2'/>", "duplicate attribute"),
            ("prefix bound twice", "<a xmlns:p='urn:p' xmlns:p='urn:q'/>", "duplicate attribute"),
            ("undeclared prefix", "<p:a/>", "unbound prefix"),
            ("undeclared attribute prefix", "<a p:k='1'/>", "unbound prefix"),
            ("undeclared prefix under a default namespace", "<a xmlns='urn:d'><p:b/></a>", "unbound prefix"),
            ("undeclared prefix, declared only on a sibling",
             "<a><b xmlns:p='urn:p'/><p:c/></a>", "unbound prefix"),
            ("prefix bound again inside its scope, for an element",
             "<a xmlns:p='urn:p'><b xmlns:p='urn:q'><p:c/></b></a>", "prefix 'p' bound again"),
            ("prefix bound again inside its scope, for an attribute",
             "<a xmlns:p='urn:p'><b xmlns:p='urn:q' p:k='1'/></a>", "prefix 'p' bound again"),
            ("ends in a comment", "<a><!-- x -->", "no element found"),
            ("no element, only a comment", "<!-- x -->", "no element found"),
            ("a declaration after blanks", "  <?xml version='1.0'?><a/>", "declaration not at start"),
            ("two roots", "<a/><b/>", "junk after document element"),
            ("text after the root", "<a/>x", "junk after document element"),
            ("unterminated comment", "<a/><!-- x", "unclosed token"),
            ("a DTD", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "a DTD"),
        ]
        for name, text, why in cases:
            with self.subTest(name):
                got = problem(text.encode("utf-8"))
                self.assertIsNotNone(got)
                self.assertIn(why, got)
                self.assertRegex(got, r" at line \d+, column \d+$")

    # The build runs the command on the manifest; only its exit code fails the test.
    def test_command_fails_for_any_file_that_fails_and_names_it(self):
        with tempfile.TemporaryDirectory() as folder:
            good = os.path.join(folder, "good.manifest")
            bad = os.path.join(folder, "bad.manifest")
            with open(good, "wb") as f:
                f.write(b"<a>\n</a>\n")
            with open(bad, "wb") as f:
                f.write(b"<a>\n<b></a>\n")
            err = io.StringIO()
            with contextlib.redirect_stderr(err):
                self.assertEqual(0, main([good]))
                self.assertEqual(1, main([bad, good]))
            self.assertEqual(f"{bad}: mismatched tag at line 2, column 6\n", err.getvalue())


if __name__ == "__main__":
    unittest.main()
