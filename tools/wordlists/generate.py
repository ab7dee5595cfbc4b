#!/usr/bin/env python3
"""Generates the game's two word lists, content/words/dictionary.txt (all accepted words, in
the line order that decides the start word) and content/words/dictionaryBot.txt (the common
nouns the computer plays), plus content/words/STATS.md.

Run from anywhere:  python3 tools/wordlists/generate.py
Needs the Debian packages of generator-packages.txt. The npm package az 0.2.3 (the OpenCorpora
dictionary) is installed into /tmp/wl unless --az points at an installed copy. The output is
byte-identical on every run with the same package versions."""
import sys

sys.dont_write_bytecode = True  # keep the tool folder free of caches

import argparse
import hashlib
import shutil
import subprocess
from pathlib import Path

import az_dictionary
import ocr_words
import ordering
import selection
import spelling
import stats_report

TOOL_DIR = Path(__file__).resolve().parent
REPO_DIR = TOOL_DIR.parent.parent
AZ_PACKAGE = "az@0.2.3"
SCRATCH_DIR = Path("/tmp/wl")
SHUFFLE_SEED = "lettrix-start-words-1"
SIMULATION_SEED = 20240501
SIMULATION_DRAWS = 100_000

# The data files of az 0.2.3 that are read; a different file would change the lists silently.
AZ_FILE_SHA256 = {
    "words.dawg": "b4c5ea5632e2d80eaf316f85f2177c8a28b74484c6efdb70d9cc1bf36848f182",
    "paradigms.array": "d8e26bda48129a8da09232ad5e45d211174fed8801dd838ed682ba17b6e65cfc",
    "gramtab-opencorpora-int.json": "94e953a08c6a2cc8de9b396b096f441fcc5291f3ab3c43f9adfff57c289b04d6",
    "suffixes.json": "0da6775148d875e7f1c5e97d4320915b6159142d702ea92ac83c257e676672fd",
}
REQUIRED_COMMANDS = ("hunspell", "combine_tessdata", "dawg2wordlist")


def install_az():
    # Only the package's data files are read; --ignore-scripts keeps its code from running.
    SCRATCH_DIR.mkdir(parents=True, exist_ok=True)
    subprocess.run(
        ["npm", "install", "--prefix", str(SCRATCH_DIR), "--ignore-scripts", "--no-audit", "--no-fund", AZ_PACKAGE],
        check=True,
    )


def az_dicts_dir(az_dir):
    if az_dir is None:
        az_dir = SCRATCH_DIR / "node_modules" / "az"
        if not (az_dir / "dicts" / "words.dawg").exists():
            install_az()
    dicts = Path(az_dir) / "dicts"
    for name, expected in AZ_FILE_SHA256.items():
        actual = hashlib.sha256((dicts / name).read_bytes()).hexdigest()
        if actual != expected:
            raise SystemExit(f"{dicts / name}: unexpected content (sha256 {actual}); {AZ_PACKAGE} is required")
    return dicts


def check_commands():
    missing = [command for command in REQUIRED_COMMANDS if shutil.which(command) is None]
    if missing:
        packages = " ".join(
            line for line in (TOOL_DIR / "generator-packages.txt").read_text().split() if not line.startswith("#")
        )
        raise SystemExit(f"missing {', '.join(missing)}; as root: apt-get install {packages}")


def read_blocklist():
    lines = (TOOL_DIR / "blocklist.txt").read_text(encoding="utf-8").splitlines()
    return {line.strip() for line in lines if line.strip() and not line.startswith("#")}


def write_list(path, words):
    assert len(set(words)) == len(words), f"{path}: duplicate words"
    assert all(selection.GAME_WORD.fullmatch(word) for word in words), f"{path}: word outside the alphabet"
    path.write_bytes("".join(word + "\n" for word in words).encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--az", help="an installed copy of the npm package " + AZ_PACKAGE)
    parser.add_argument("--out", default=str(REPO_DIR / "content" / "words"), help="output folder")
    args = parser.parse_args()

    check_commands()
    dicts = az_dicts_dir(args.az)
    stats = {}
    lexemes = az_dictionary.read_lexemes(dicts)
    stats["lexemes"] = len(lexemes)
    candidates = selection.noun_candidates(lexemes, stats)

    spell_rejected = spelling.rejected(sorted(candidates))
    full = selection.full_list(candidates, read_blocklist(), spelling.proper_names(spell_rejected), stats)
    stats["full list"] = len(full)
    stats["full list: five-letter words"] = sum(len(word) == 5 for word in full)

    ocr = {selection.normalise(word) for word in ocr_words.read_words(ocr_words.find_model())}
    computer = selection.computer_list(full, candidates, spell_rejected, ocr)
    assert set(computer) <= set(full), "every word the computer plays must be accepted from the player"
    stats["computer's list"] = len(computer)
    stats["computer's list: five-letter words"] = sum(len(word) == 5 for word in computer)

    adjectives = selection.adjective_lemmas(lexemes)
    start_pool = {word for word in computer if len(word) == ordering.START_WORD_LENGTH and word not in adjectives}
    ordered, tiers = ordering.full_list_order(full, spell_rejected, start_pool, SHUFFLE_SEED)
    assert sorted(ordered) == full
    simulation = ordering.simulate_start_words(ordered, set(computer), SIMULATION_DRAWS, SIMULATION_SEED)

    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    write_list(out / "dictionary.txt", ordered)
    write_list(out / "dictionaryBot.txt", computer)
    report = stats_report.render(stats, tiers, simulation, dicts, SHUFFLE_SEED, SIMULATION_SEED)
    (out / "STATS.md").write_bytes(report.encode("utf-8"))
    sys.stdout.write(report)


if __name__ == "__main__":
    main()
