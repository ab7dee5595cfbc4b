"""The word list inside Tesseract's Russian model (Debian's tesseract-ocr-rus), unpacked with
the tesseract-ocr tools. Its words are frequent ones, so it tells common nouns from rare."""
import glob
import subprocess
import tempfile
from pathlib import Path


def find_model():
    models = sorted(glob.glob("/usr/share/tesseract-ocr/*/tessdata/rus.traineddata"))
    if not models:
        raise SystemExit("rus.traineddata not found: install tesseract-ocr-rus")
    return models[-1]


def read_words(model_path):
    with tempfile.TemporaryDirectory() as scratch:
        prefix = str(Path(scratch) / "rus.")
        subprocess.run(["combine_tessdata", "-u", model_path, prefix], check=True, capture_output=True)
        word_list = Path(scratch) / "words.txt"
        subprocess.run(
            ["dawg2wordlist", prefix + "lstm-unicharset", prefix + "lstm-word-dawg", str(word_list)],
            check=True,
            capture_output=True,
        )
        return set(word_list.read_text(encoding="utf-8").split())
