// Schema steps of the SQLite store. A released step is never edited; changes are new steps.
#include "server/SqliteMigrations.h"

namespace LettrixServer {
namespace {

// Holds the SQL that builds the database, as an ordered array of scripts in which the position is
// the version: the script at index n takes a file from version n to n + 1. SqliteStore::Migrate
// gets the array through SqliteMigrations() and runs the scripts the file still lacks, so a new
// file goes through both and a file at version 1 only through step2. The first script also seeds
// the two counters in meta, without which CreateAccount and ReserveTableIds throw. The REFERENCES
// clauses take effect only on connections that turn foreign_keys on, as the store's constructor
// does.
constexpr const char* step1 = R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE accounts (
  id            INTEGER PRIMARY KEY CHECK (id > 0 AND id <= 2147483647),
  name          TEXT    NOT NULL,
  email         TEXT    UNIQUE,
  password_hash TEXT,
  token_hash    BLOB    NOT NULL CHECK (length(token_hash) = 32),
  exp           INTEGER NOT NULL DEFAULT 0 CHECK (exp >= 0),
  likes         INTEGER NOT NULL DEFAULT 0 CHECK (likes >= 0),
  avatar_status INTEGER NOT NULL DEFAULT 0 CHECK (avatar_status IN (0, 2, 3)),
  lang          TEXT    NOT NULL DEFAULT '',
  created_at    INTEGER NOT NULL,
  last_seen_at  INTEGER NOT NULL
);
CREATE TABLE friendships (
  a INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  b INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  since INTEGER NOT NULL,
  PRIMARY KEY (a, b), CHECK (a < b)
);
CREATE INDEX friendships_b ON friendships(b);
CREATE TABLE friend_offers (
  from_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  to_id   INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (from_id, to_id), CHECK (from_id <> to_id)
);
CREATE INDEX friend_offers_to ON friend_offers(to_id);
CREATE TABLE likes (
  giver    INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  receiver INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  day      INTEGER NOT NULL,
  PRIMARY KEY (giver, receiver, day)
);
CREATE TABLE avatars (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  jpeg       BLOB    NOT NULL,
  version    INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE running_tables (
  id         INTEGER PRIMARY KEY,
  game_type  INTEGER NOT NULL CHECK (game_type IN (1, 2)),
  player0    INTEGER NOT NULL,
  player1    INTEGER NOT NULL,
  state      BLOB    NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE games (
  id         INTEGER PRIMARY KEY,
  game_type  INTEGER NOT NULL,
  player0    INTEGER NOT NULL,
  player1    INTEGER NOT NULL,
  score0     INTEGER NOT NULL,
  score1     INTEGER NOT NULL,
  result0    INTEGER NOT NULL CHECK (result0 IN (-1, 0, 1)),
  reason     TEXT    NOT NULL,
  start_word TEXT    NOT NULL,
  turns      TEXT    NOT NULL,
  started_at INTEGER NOT NULL,
  ended_at   INTEGER NOT NULL
);
CREATE INDEX games_player0 ON games(player0, ended_at);
CREATE INDEX games_player1 ON games(player1, ended_at);
CREATE TABLE promo_reports (
  day INTEGER NOT NULL, platform TEXT NOT NULL, language TEXT NOT NULL, bundle TEXT NOT NULL,
  type TEXT NOT NULL, subject TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (day, platform, language, bundle, type, subject)
);
CREATE TABLE word_suggestions (
  word TEXT NOT NULL, account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL, PRIMARY KEY (word, account_id)
);
INSERT INTO meta (key, value) VALUES ('next_table_id', '1'), ('next_account_id', '1');
)sql";

// Words the operator accepted from the players' suggestions, checked beside the main list.
constexpr const char* step2 = R"sql(
CREATE TABLE accepted_words (word TEXT PRIMARY KEY, accepted_at INTEGER NOT NULL);
)sql";

// Append only. The index is compared with the version stored in each file, so inserting or
// reordering entries would make an existing file skip one script or run another twice. A file at
// version 1 continues with steps[1].
constexpr const char* steps[] = {step1, step2};

}  // namespace

// The span views a static array, so it stays valid for the whole run. Its size is also the newest
// version this server understands.
std::span<const char* const> SqliteMigrations() {
    return steps;
}

}  // namespace LettrixServer
