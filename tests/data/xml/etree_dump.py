#!/usr/bin/env python3
"""Dumps XML files with xml.etree in the canonical form of the XML reader test.

For each file named on the command line it prints "FILE <path>", then
either "SKIP <reason>" or the tree:

  D <doctype name>              when the file has a DOCTYPE
  E <name>                      an element, then its attributes
  A <name>=<value>              sorted by name
  T <text>                      a text between two tags, comments or
                                instructions, trimmed as the reader trims
  /E                            the end of the element

Names carry their prefixes as written (namespace declarations are listed as
xmlns attributes), as the reader keeps them. Text made of white space alone
is left out, as the reader drops it. Backslash, CR, LF and tab in values are
written as \\\\, \\r, \\n and \\t, so that every item is one line.
"""

import re
import sys
import xml.etree.ElementTree as ET

XML_NS = "http://www.w3.org/XML/1998/namespace"


def is_white(ch):
    return ord(ch) <= 32


def trim(s):
    # At the start: up to and including the first line break of the leading
    # white space; at the end: back to and including the last one.
    for i, ch in enumerate(s):
        if not is_white(ch):
            break
        if ch in "\r\n":
            end = i + 1
            if end < len(s) and s[end] in "\r\n" and s[end] != ch:
                end += 1
            s = s[end:]
            break
    i = len(s)
    while i > 0 and is_white(s[i - 1]):
        if s[i - 1] in "\r\n":
            begin = i - 1
            if begin > 0 and s[begin - 1] in "\r\n" and s[begin - 1] != s[begin]:
                begin -= 1
            s = s[:begin]
            break
        i -= 1
    return s


def esc(s):
    return s.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t")


class Ambiguous(Exception):
    pass


def qualified(name, scope, attribute):
    if not name.startswith("{"):
        return name
    uri, local = name[1:].split("}", 1)
    if uri == XML_NS:
        return "xml:" + local
    prefixes = scope.get(uri)
    if not prefixes:
        raise Ambiguous("unknown namespace " + uri)
    if attribute:
        prefixes = [p for p in prefixes if p]
    if len(set(prefixes)) != 1:
        raise Ambiguous("namespace with several prefixes " + uri)
    return prefixes[0] + ":" + local if prefixes[0] else local


def names_and_attributes(path):
    """Element names and attributes in document order, prefixes restored."""
    result = []
    stack = [{}]
    pending = []
    for event, item in ET.iterparse(path, events=("start-ns", "start", "end")):
        if event == "start-ns":
            pending.append(item)
        elif event == "start":
            scope = {uri: list(p) for uri, p in stack[-1].items()}
            attrs = {}
            for prefix, uri in pending:
                scope[uri] = [p for p in scope.get(uri, []) if p != prefix] + [prefix]
                # A prefix rebound to another namespace leaves the old one.
                for other, plist in scope.items():
                    if other != uri and prefix in plist:
                        plist.remove(prefix)
                attrs["xmlns:" + prefix if prefix else "xmlns"] = uri
            pending = []
            stack.append(scope)
            for name, value in item.attrib.items():
                attrs[qualified(name, scope, True)] = value
            result.append((qualified(item.tag, scope, False), attrs))
        else:
            stack.pop()
    return result


def dump(path, out):
    with open(path, "rb") as f:
        raw = f.read()
    items = names_and_attributes(path)
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True, insert_pis=True))
    with open(path, "rb") as f:
        parser.feed(f.read())
    root = parser.close()
    m = re.search(rb"<!DOCTYPE\s+([^\s\[>]+)", raw)
    if m:
        out.append("D " + m.group(1).decode("utf-8"))
    index = [0]

    def text(chunk):
        if chunk and not all(is_white(c) for c in chunk):
            out.append("T " + esc(trim(chunk)))

    # Iterative walk: ("open", element) and ("close", element, tail).
    work = [("node", root)]
    while work:
        entry = work.pop()
        if entry[0] == "tail":
            text(entry[1])
            continue
        if entry[0] == "close":
            out.append("/E")
            continue
        elem = entry[1]
        if elem.tag is ET.Comment or elem.tag is ET.ProcessingInstruction:
            continue
        name, attrs = items[index[0]]
        index[0] += 1
        out.append("E " + name)
        for key in sorted(attrs):
            out.append("A " + key + "=" + esc(attrs[key]))
        text(elem.text)
        work.append(("close",))
        for child in reversed(list(elem)):
            work.append(("tail", child.tail))
            work.append(("node", child))


def main():
    out = []
    for path in sys.argv[1:]:
        out.append("FILE " + path)
        part = []
        try:
            dump(path, part)
        except (ET.ParseError, Ambiguous, UnicodeDecodeError) as e:
            part = ["SKIP " + str(e).replace("\n", " ")]
        out.extend(part)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
