"""Which nouns go into the two lists: the full list the player's words are checked against,
and the computer's list of common nouns it plays from."""
import re

# Proper names, abbreviations, misspellings, distortions, slang and informal variants.
EXCLUDED_GRAMMEMES = frozenset({"Name", "Surn", "Patr", "Geox", "Orgn", "Abbr", "Erro", "Dist", "Slng", "Infr"})
GAME_WORD = re.compile(r"[а-я]{2,25}")
MIN_COMMON_FORM_SHARE = 0.2


def normalise(word):
    # The game's alphabet has no "ё"; it is written "е".
    return word.replace("ё", "е")


def is_dictionary_form(grammemes):
    """Nominative singular, or nominative plural for nouns that have no singular."""
    if "nomn" not in grammemes:
        return False
    return "sing" in grammemes or ("Pltm" in grammemes and "plur" in grammemes)


def noun_candidates(lexemes, stats):
    """Maps each game-spelled noun lemma to the lexemes it comes from (homonyms share one)."""
    candidates = {}
    nouns = [lexeme for lexeme in lexemes if lexeme.part_of_speech() == "NOUN"]
    stats["noun lexemes"] = len(nouns)
    counts = {"not a dictionary form": 0, "excluded grammeme": 0, "outside the game alphabet": 0}
    for lexeme in nouns:
        grammemes = lexeme.grammemes()
        if not is_dictionary_form(grammemes):
            counts["not a dictionary form"] += 1
            continue
        if grammemes & EXCLUDED_GRAMMEMES:
            counts["excluded grammeme"] += 1
            continue
        word = normalise(lexeme.lemma)
        if not GAME_WORD.fullmatch(word):
            counts["outside the game alphabet"] += 1
            continue
        candidates.setdefault(word, []).append(lexeme)
    for reason, count in counts.items():
        stats[f"noun lexemes dropped: {reason}"] = count
    stats["distinct noun lemmas kept"] = len(candidates)
    return candidates


def full_list(candidates, blocklist, proper_names, stats):
    blocked = blocklist & candidates.keys()
    names = proper_names & candidates.keys()
    stats["dropped: blocklist"] = len(blocked)
    stats["dropped: proper name by hunspell"] = len(names)
    return sorted(word for word in candidates if word not in blocked and word not in names)


def is_common_lexeme(lexeme, ocr_words):
    if normalise(lexeme.lemma) not in ocr_words:
        return False
    forms = {normalise(form) for form in lexeme.forms}
    return sum(form in ocr_words for form in forms) >= MIN_COMMON_FORM_SHARE * len(forms)


def computer_list(full, candidates, spell_rejected, ocr_words):
    """Words of the full list that hunspell knows and that are frequent in the OCR word list:
    the lemma itself and at least a fifth of the lexeme's distinct forms occur there."""
    return sorted(
        word
        for word in full
        if word not in spell_rejected and any(is_common_lexeme(lexeme, ocr_words) for lexeme in candidates[word])
    )


def adjective_lemmas(lexemes):
    return {normalise(lexeme.lemma) for lexeme in lexemes if lexeme.part_of_speech() == "ADJF"}
