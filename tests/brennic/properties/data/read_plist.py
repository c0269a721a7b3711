"""Reads a property-list file with Python's plistlib and with xml.etree and
prints what each finds, one line a value: the reader, the key (groups joined
by "/") and the value, key and value as UTF-8 in hex. A reader that refuses
the file prints one line: the reader and "refused"."""
import plistlib
import sys
import xml.etree.ElementTree as ET


def hexed(text):
    return text.encode("utf-8", "surrogateescape").hex()


def flat(pairs, prefix=""):
    for key, value in pairs:
        full = prefix + "/" + key if prefix else key
        if isinstance(value, dict):
            yield from flat(value.items(), full)
        else:
            yield full, value


def by_plistlib(path):
    with open(path, "rb") as f:
        return flat(plistlib.load(f).items())


def pairs_of(dict_element):
    children = list(dict_element)
    for key, value in zip(children[::2], children[1::2]):
        assert key.tag == "key", key.tag
        if value.tag == "dict":
            yield key.text or "", dict(pairs_of(value))
        elif value.tag in ("true", "false"):
            yield key.text or "", value.tag == "true"
        else:
            yield key.text or "", value.text or ""


def by_etree(path):
    root = ET.parse(path).getroot()
    assert root.tag == "plist" and root[0].tag == "dict"
    return flat(pairs_of(root[0]))


for name, read in (("plistlib", by_plistlib), ("etree", by_etree)):
    try:
        for key, value in list(read(sys.argv[1])):
            print(name, hexed(key), hexed(str(value)))
    except Exception:
        print(name, "refused")
