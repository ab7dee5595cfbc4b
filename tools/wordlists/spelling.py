"""Batch spell checks with Debian's hunspell and its Russian dictionary (hunspell-ru)."""
import os
import subprocess


def rejected(words):
    """The words that hunspell's ru_RU dictionary does not accept, checked in one process."""
    if not words:
        return set()
    result = subprocess.run(
        ["hunspell", "-d", "ru_RU", "-i", "UTF-8", "-l"],
        input="\n".join(words) + "\n",
        capture_output=True,
        check=True,
        encoding="utf-8",
        env={**os.environ, "LC_ALL": "C.UTF-8"},
    )
    return set(result.stdout.split())


def capitalised(word):
    return word[:1].upper() + word[1:]


def proper_names(rejected_words):
    """Of the words hunspell rejects in lower case, those it accepts capitalised."""
    words = sorted(rejected_words)
    still_rejected = rejected([capitalised(word) for word in words])
    return {word for word in words if capitalised(word) not in still_rejected}
