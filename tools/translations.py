#!/usr/bin/env python3
"""Lists and fills the unfinished interface translations of lang/vok_zh.ts and
lang/vok_ja.ts.

    tools/translations.py todo [--all] > todo.tsv
        One row per message that is unfinished or missing in either file
        (--all: every message), tab separated, with a header row:
            context  source  comment  zh  ja
        zh and ja hold the text the file has today (empty when none).
        Tabs, newlines and backslashes inside texts are written as \\t, \\n
        and \\\\. A plural message (one counted with %n) is marked with a
        "numerus" comment suffix " [%n]" in the comment column; its forms are
        separated by " || " (Chinese and Japanese have one form).

    tools/translations.py apply todo.tsv
        Writes every non-empty zh/ja cell of the rows back into the files and
        marks the message finished; an empty cell leaves that file's entry
        as it is. A message missing from a file is added to it. A row whose
        translation drops or adds a placeholder (%1..%9, %n) is refused with
        a message, and the others are still applied. The files are written
        the way lupdate writes them, so a following lupdate changes nothing.

    tools/translations.py check
        Prints every unfinished message and every placeholder mismatch and
        exits with 1 when there is any.

Run "cmake --build build --target lupdate" first, so the files hold every
text of the code.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANGS = ("zh", "ja")
NUMERUS_MARK = " [%n]"
FORM_SEPARATOR = " || "
PLACEHOLDER = re.compile(r"%(?:[1-9]|n|Ln)")


def ts_path(lang):
    return os.path.join(ROOT, "lang", "vok_%s.ts" % lang)


# ---- Reading and writing in lupdate's own layout ----

class Message:
    def __init__(self, element):
        self.element = element

    def text(self, tag):
        child = self.element.find(tag)
        return None if child is None else (child.text or "")

    @property
    def key(self):
        return (self.text("source") or "", self.text("comment") or "")

    @property
    def numerus(self):
        return self.element.get("numerus") == "yes"

    @property
    def translation(self):
        return self.element.find("translation")

    @property
    def kind(self):
        t = self.translation
        return None if t is None else t.get("type")

    @property
    def finished(self):
        return self.translation is not None and self.kind is None

    @property
    def obsolete(self):
        return self.kind in ("obsolete", "vanished")

    def forms(self):
        t = self.translation
        if t is None:
            return []
        if self.numerus:
            return [f.text or "" for f in t.findall("numerusform")]
        return [t.text or ""]

    def set_forms(self, forms):
        t = self.translation
        if t is None:
            t = ET.SubElement(self.element, "translation")
        t.attrib.pop("type", None)
        if self.numerus:
            for f in list(t):
                t.remove(f)
            t.text = None
            for text in forms:
                ET.SubElement(t, "numerusform").text = text
        else:
            t.text = forms[0]


def load(lang):
    tree = ET.parse(ts_path(lang))
    messages = {}
    for context in tree.getroot().findall("context"):
        name = context.findtext("name") or ""
        for element in context.findall("message"):
            message = Message(element)
            messages[(name,) + message.key] = message
    return tree, messages


def protect(text):
    out = []
    for ch in text:
        if ch == '"':
            out.append("&quot;")
        elif ch == "&":
            out.append("&amp;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == "'":
            out.append("&apos;")
        elif ord(ch) < 0x20 and ch not in "\r\n\t":
            out.append("&#x%x;" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def attributes(element):
    return "".join(' %s="%s"' % (k, protect(v)) for k, v in element.attrib.items())


def write_translation(t, numerus, out):
    attrs = attributes(t)
    if numerus:
        out.append("        <translation%s>\n" % attrs)
        for form in t.findall("numerusform"):
            out.append("            <numerusform>%s</numerusform>\n" % protect(form.text or ""))
        out.append("        </translation>\n")
    else:
        out.append("        <translation%s>%s</translation>\n" % (attrs, protect(t.text or "")))


def write_message(element, out):
    out.append("    <message%s>\n" % attributes(element))
    numerus = element.get("numerus") == "yes"
    for child in element:
        if child.tag == "translation":
            write_translation(child, numerus, out)
        elif child.tag == "location":
            out.append("        <location%s/>\n" % attributes(child))
        else:
            out.append("        <%s%s>%s</%s>\n" % (child.tag, attributes(child), protect(child.text or ""),
                                                   child.tag))
    out.append("    </message>\n")


def save(lang, tree):
    root = tree.getroot()
    out = ['<?xml version="1.0" encoding="utf-8"?>\n', "<!DOCTYPE TS>\n",
           "<TS%s>\n" % attributes(root)]
    for context in root.findall("context"):
        out.append("<context>\n")
        for child in context:
            if child.tag == "message":
                write_message(child, out)
            else:
                out.append("    <%s>%s</%s>\n" % (child.tag, protect(child.text or ""), child.tag))
        out.append("</context>\n")
    out.append("</TS>\n")
    with open(ts_path(lang), "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(out))


# ---- TSV cells ----

def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


def placeholders(text):
    found = PLACEHOLDER.findall(text)
    return sorted(set("%n" if p == "%Ln" else p for p in found))


def placeholder_fault(source, forms):
    wanted = placeholders(source)
    for form in forms:
        if placeholders(form) != wanted:
            return "placeholders %s in %r, source has %s" % (placeholders(form), form, wanted)
    return None


# ---- Commands ----

def ordered_keys(files):
    keys = []
    seen = set()
    for lang in LANGS:
        for key, message in files[lang][1].items():
            if key not in seen and not message.obsolete:
                seen.add(key)
                keys.append(key)
    return keys


def todo(show_all):
    files = {lang: load(lang) for lang in LANGS}
    print("context\tsource\tcomment\tzh\tja")
    for key in ordered_keys(files):
        found = [files[lang][1].get(key) for lang in LANGS]
        if not show_all and all(m is not None and m.finished for m in found):
            continue
        numerus = any(m is not None and m.numerus for m in found)
        cells = [FORM_SEPARATOR.join(m.forms()) if m is not None else "" for m in found]
        context, source, comment = key
        print("\t".join(escape(c) for c in [context, source, comment + (NUMERUS_MARK if numerus else "")] + cells))


def add_message(tree, key, numerus):
    context_name, source, comment = key
    root = tree.getroot()
    context = next((c for c in root.findall("context") if c.findtext("name") == context_name), None)
    if context is None:
        context = ET.SubElement(root, "context")
        ET.SubElement(context, "name").text = context_name
    element = ET.SubElement(context, "message")
    if numerus:
        element.set("numerus", "yes")
    ET.SubElement(element, "source").text = source
    if comment:
        ET.SubElement(element, "comment").text = comment
    ET.SubElement(element, "translation", {"type": "unfinished"})
    return Message(element)


def apply(path):
    files = {lang: load(lang) for lang in LANGS}
    applied, refused = 0, 0
    with open(path, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for number, row in enumerate(rows, 1):
        if row[:2] == ["context", "source"]:
            continue
        if len(row) < 5:
            row += [""] * (5 - len(row))
        context, source, comment = (unescape(c) for c in row[:3])
        numerus = comment.endswith(NUMERUS_MARK)
        if numerus:
            comment = comment[:-len(NUMERUS_MARK)]
        key = (context, source, comment)
        for lang, cell in zip(LANGS, row[3:5]):
            if not cell:
                continue
            forms = [unescape(form) for form in cell.split(FORM_SEPARATOR)]
            fault = placeholder_fault(source, forms)
            if fault:
                print("%s:%d: %s not applied: %s" % (path, number, lang, fault), file=sys.stderr)
                refused += 1
                continue
            message = files[lang][1].get(key)
            if message is None:
                message = files[lang][1][key] = add_message(files[lang][0], key, numerus)
            message.set_forms(forms)
            applied += 1
    for lang in LANGS:
        save(lang, files[lang][0])
    print("applied %d translation(s), refused %d" % (applied, refused), file=sys.stderr)
    return 1 if refused else 0


def check():
    files = {lang: load(lang) for lang in LANGS}
    faults = 0
    for key in ordered_keys(files):
        for lang in LANGS:
            message = files[lang][1].get(key)
            where = "%s: %s / %r" % (lang, key[0], key[1])
            if message is None or not message.finished:
                print("%s: unfinished" % where)
                faults += 1
                continue
            fault = placeholder_fault(key[1], message.forms())
            if fault:
                print("%s: %s" % (where, fault))
                faults += 1
    return 1 if faults else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "todo":
        todo("--all" in argv[2:])
        return 0
    if len(argv) == 3 and argv[1] == "apply":
        return apply(argv[2])
    if len(argv) == 2 and argv[1] == "check":
        return check()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
