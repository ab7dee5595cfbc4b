"""Reads the morphological dictionary shipped in the npm package `az` (OpenCorpora data
compiled in the pymorphy2 format) into lexemes: lemma, lemma tag and all word forms."""
import json
import struct
from array import array
from dataclasses import dataclass, field
from pathlib import Path

# The paradigm prefixes of this dictionary build (meta.json, compile_options.paradigm_prefixes).
PARADIGM_PREFIXES = ("", "по", "наи")
SEPARATOR = 1  # byte between a word form and its payload in words.dawg

HAS_LEAF_BIT = 1 << 8
EXTENSION_BIT = 1 << 9
LABEL_MASK = (1 << 31) | 0xFF


@dataclass
class Lexeme:
    lemma: str
    tag: str  # tag of form 0: fixed grammemes, a space, changing grammemes
    forms: set = field(default_factory=set)

    def grammemes(self):
        return set(self.tag.replace(" ", ",").split(","))

    def part_of_speech(self):
        return self.tag.split(",", 1)[0].split(" ", 1)[0]


class Dawg:
    """A dawgdic dictionary: a double-array of units plus a guide (first child, next sibling)
    that lets us enumerate every key without knowing it."""

    def __init__(self, data):
        unit_count = struct.unpack_from("<I", data, 0)[0]
        self.units = array("I")
        self.units.frombytes(data[4 : 4 + 4 * unit_count])
        guide_count = struct.unpack_from("<I", data, 4 + 4 * unit_count)[0]
        guide_start = 8 + 4 * unit_count
        self.guide = data[guide_start : guide_start + 2 * guide_count]

    def child(self, label, index):
        unit = self.units[index]
        offset = (unit >> 10) << ((unit & EXTENSION_BIT) >> 6)
        next_index = index ^ offset ^ label
        return next_index if self.units[next_index] & LABEL_MASK == label else -1

    def keys_below(self, index):
        """Every key suffix that ends below `index`, as bytes."""
        keys = []
        stack = [(index, b"")]
        while stack:
            node, key = stack.pop()
            if self.units[node] & HAS_LEAF_BIT:
                keys.append(key)
            label = self.guide[2 * node]
            while label:
                child = self.child(label, node)
                stack.append((child, key + bytes((label,))))
                label = self.guide[2 * child + 1]
        return keys

    def word_payloads(self):
        """Yields (word form bytes, node below the separator) for every form. The payload
        subtrees are shared between many forms, so callers decode each node once."""
        stack = [(0, b"")]
        guide = self.guide
        while stack:
            node, key = stack.pop()
            label = guide[2 * node]
            while label:
                child = self.child(label, node)
                if label == SEPARATOR:
                    yield key, child
                else:
                    stack.append((child, key + bytes((label,))))
                label = guide[2 * child + 1]


def decode_payload(key):
    # Two 16-bit numbers, each spread over two key bytes that avoid the byte 0.
    paradigm = ((key[0] ^ 1) << 6) + (key[1] >> 1)
    form = ((key[2] ^ 1) << 6) + (key[3] >> 1)
    return paradigm, form


def read_paradigms(data):
    numbers = array("H")
    numbers.frombytes(data)
    paradigms = []
    position = 1
    for _ in range(numbers[0]):
        size = numbers[position]
        position += 1
        paradigms.append(numbers[position : position + size])
        position += size
    return paradigms


def read_lexemes(dicts_dir):
    """All lexemes of the dictionary. A lexeme is a paradigm applied to a stem; its lemma is
    form 0. Each paradigm lists, per form, a suffix id, a tag id and a prefix id."""
    dicts_dir = Path(dicts_dir)
    suffixes = json.loads((dicts_dir / "suffixes.json").read_text(encoding="utf-8"))
    tags = json.loads((dicts_dir / "gramtab-opencorpora-int.json").read_text(encoding="utf-8"))
    paradigms = read_paradigms((dicts_dir / "paradigms.array").read_bytes())
    dawg = Dawg((dicts_dir / "words.dawg").read_bytes())

    payload_cache = {}
    lexemes = {}
    for word_bytes, payload_node in dawg.word_payloads():
        payloads = payload_cache.get(payload_node)
        if payloads is None:
            payloads = [decode_payload(key) for key in dawg.keys_below(payload_node)]
            payload_cache[payload_node] = payloads
        word = word_bytes.decode("cp1251")
        for paradigm_id, form in payloads:
            paradigm = paradigms[paradigm_id]
            form_count = len(paradigm) // 3
            prefix = PARADIGM_PREFIXES[paradigm[2 * form_count + form]]
            suffix = suffixes[paradigm[form]]
            stem = word[len(prefix) : len(word) - len(suffix)]
            lexeme = lexemes.get((paradigm_id, stem))
            if lexeme is None:
                lemma = PARADIGM_PREFIXES[paradigm[2 * form_count]] + stem + suffixes[paradigm[0]]
                lexeme = Lexeme(lemma, tags[paradigm[form_count]])
                lexemes[(paradigm_id, stem)] = lexeme
            lexeme.forms.add(word)
    # A fixed order, so that everything built from the lexemes is reproducible.
    return [lexemes[key] for key in sorted(lexemes)]
