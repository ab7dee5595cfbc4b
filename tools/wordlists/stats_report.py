"""The STATS.md written beside the lists: where the data came from and what was counted."""
import json
import subprocess

SOURCE_PACKAGES = ("hunspell", "hunspell-ru", "tesseract-ocr", "tesseract-ocr-rus")


def debian_versions():
    result = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package} ${Version}\n", *SOURCE_PACKAGES],
        capture_output=True,
        encoding="utf-8",
    )
    return result.stdout.splitlines()


def dictionary_source(dicts):
    meta = dict(json.loads((dicts / "meta.json").read_text(encoding="utf-8")))
    return f"{meta['source']} {meta['source_version']}, revision {meta['source_revision']}"


def render(stats, tiers, simulation, dicts, shuffle_seed, simulation_seed):
    lines = [
        "# Word list statistics",
        "",
        "Written by tools/wordlists/generate.py; do not edit by hand.",
        "",
        "## Sources",
        "",
        f"- npm package az 0.2.3, dictionary data: {dictionary_source(dicts)}",
        *(f"- Debian {version}" for version in debian_versions()),
        "",
        "## Counts",
        "",
        "| what | count |",
        "| --- | ---: |",
        *(f"| {name} | {count} |" for name, count in stats.items()),
        "",
        "## Five-letter tiers of dictionary.txt, in line order",
        "",
        f"Each tier is shuffled with the seed `{shuffle_seed}`.",
        "",
        "| tier | words |",
        "| --- | ---: |",
        *(f"| {name} | {count} |" for name, count in tiers.items()),
        "",
        "## Start-word simulation",
        "",
        "The game holds the first five-letter line of dictionary.txt and lets each later one",
        "replace it with probability 1/500. Draws use the seed "
        f"`{simulation_seed}`; the expected values are exact.",
        "",
        "| what | value |",
        "| --- | ---: |",
        f"| draws | {simulation['draws']} |",
        f"| start words in the computer's list | {simulation['common share']:.2%} |",
        f"| distinct start words | {simulation['distinct start words']} |",
        f"| distinct start words in the computer's list | {simulation['distinct common start words']} |",
        f"| expected share in the computer's list | {simulation['expected common share']:.2%} |",
        *(
            f"| expected distinct start words in {games} games | {count:.0f} |"
            for games, count in simulation["expected distinct start words"].items()
        ),
        "",
    ]
    return "\n".join(lines)
