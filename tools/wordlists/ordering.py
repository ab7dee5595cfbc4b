"""The line order of the full list, which decides the start word, and a simulation of the
game's start-word rule on that order."""
import hashlib
import math
import random

START_WORD_LENGTH = 5
REPLACE_PROBABILITY = 1 / 500  # each later start-length line replaces the held one with it


def shuffled(words, seed, tier):
    # Sorting by a keyed hash is a shuffle that any Python version reproduces byte for byte.
    return sorted(words, key=lambda word: hashlib.sha256(f"{seed}/{tier}/{word}".encode()).digest())


def full_list_order(full, spell_rejected, start_pool, seed):
    """Words of other lengths first, in code-point order. Then the start-length words in three
    shuffled tiers, the most wanted last, since the rule almost always picks from the last few
    hundred such lines: hunspell-rejected words, the remaining ones, and the start-word pool."""
    others = sorted(word for word in full if len(word) != START_WORD_LENGTH)
    start_length = [word for word in full if len(word) == START_WORD_LENGTH]
    rejected = [word for word in start_length if word in spell_rejected]
    pool = [word for word in start_length if word in start_pool]
    assert not set(rejected) & set(pool)
    middle = [word for word in start_length if word not in spell_rejected and word not in start_pool]
    tiers = {"hunspell-rejected": rejected, "other": middle, "start-word pool": pool}
    ordered = others + [word for name, words in tiers.items() for word in shuffled(words, seed, name)]
    return ordered, {name: len(words) for name, words in tiers.items()}


def start_word_chances(lines):
    """Exact chance of each start-length line being the start word. The held word is the last
    line whose replacement succeeded, or the first one if none did."""
    candidates = [word for word in lines if len(word) == START_WORD_LENGTH]
    keep = 1 - REPLACE_PROBABILITY
    last = len(candidates) - 1
    chances = [REPLACE_PROBABILITY * keep ** (last - index) for index in range(len(candidates))]
    chances[0] = keep**last
    return candidates, chances


def simulate_start_words(lines, common, draws, seed):
    """Draws start words with the game's rule. The number of trailing lines that failed to
    replace is geometric, so one draw is one random number instead of a pass over the list."""
    candidates, chances = start_word_chances(lines)
    rng = random.Random(seed)
    last = len(candidates) - 1
    picks = []
    for _ in range(draws):
        failures = math.floor(math.log(1 - rng.random()) / math.log(1 - REPLACE_PROBABILITY))
        picks.append(candidates[last - failures] if failures < last else candidates[0])
    distinct = set(picks)
    return {
        "draws": draws,
        "common share": sum(word in common for word in picks) / draws,
        "distinct start words": len(distinct),
        "distinct common start words": len(distinct & common),
        "expected common share": sum(chance for word, chance in zip(candidates, chances) if word in common),
        "expected distinct start words": {
            games: sum(1 - (1 - chance) ** games for chance in chances) for games in (1_000, 10_000, draws)
        },
    }
