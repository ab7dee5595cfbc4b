// Schema steps of the PostgreSQL store: the SQLite schema in PostgreSQL's types, account
// numbers from a sequence, table numbers from a one-row counter. A released step is never edited; changes are new steps.
#include "server/PostgresMigrations.h"

namespace LettrixServer {
namespace {

constexpr const char* step1 = R"sql(
CREATE TABLE accounts (
  id            integer PRIMARY KEY CHECK (id > 0),
  name          text    NOT NULL,
  email         text    UNIQUE,
  password_hash text,
  token_hash    bytea   NOT NULL CHECK (length(token_hash) = 32),
  exp           integer NOT NULL DEFAULT 0 CHECK (exp >= 0),
  likes         integer NOT NULL DEFAULT 0 CHECK (likes >= 0),
  avatar_status integer NOT NULL DEFAULT 0 CHECK (avatar_status IN (0, 2, 3)),
  lang          text    NOT NULL DEFAULT '',
  created_at    bigint  NOT NULL,
  last_seen_at  bigint  NOT NULL
);
CREATE SEQUENCE accounts_id_seq AS integer START 1 NO CYCLE;
CREATE SEQUENCE table_id_seq AS integer START 1 NO CYCLE;
CREATE TABLE friendships (
  a integer NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  b integer NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  since bigint NOT NULL,
  PRIMARY KEY (a, b), CHECK (a < b)
);
CREATE INDEX friendships_b ON friendships(b);
CREATE TABLE friend_offers (
  from_id integer NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  to_id   integer NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at bigint NOT NULL,
  PRIMARY KEY (from_id, to_id), CHECK (from_id <> to_id)
);
CREATE INDEX friend_offers_to ON friend_offers(to_id);
CREATE TABLE likes (
  giver    integer NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  receiver integer NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  day      bigint  NOT NULL,
  PRIMARY KEY (giver, receiver, day)
);
CREATE TABLE avatars (
  account_id integer PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  jpeg       bytea   NOT NULL,
  version    bigint  NOT NULL,
  updated_at bigint  NOT NULL
);
CREATE TABLE running_tables (
  id         integer PRIMARY KEY,
  game_type  integer NOT NULL CHECK (game_type IN (1, 2)),
  player0    integer NOT NULL,
  player1    integer NOT NULL,
  state      bytea   NOT NULL,
  updated_at bigint  NOT NULL
);
CREATE TABLE games (
  id         integer PRIMARY KEY,
  game_type  integer NOT NULL,
  player0    integer NOT NULL,
  player1    integer NOT NULL,
  score0     integer NOT NULL,
  score1     integer NOT NULL,
  result0    integer NOT NULL CHECK (result0 IN (-1, 0, 1)),
  reason     text    NOT NULL,
  start_word text    NOT NULL,
  turns      text    NOT NULL,
  started_at bigint  NOT NULL,
  ended_at   bigint  NOT NULL
);
CREATE INDEX games_player0 ON games(player0, ended_at);
CREATE INDEX games_player1 ON games(player1, ended_at);
CREATE TABLE promo_reports (
  day bigint NOT NULL, platform text NOT NULL, language text NOT NULL, bundle text NOT NULL,
  type text NOT NULL, subject text NOT NULL,
  count integer NOT NULL,
  PRIMARY KEY (day, platform, language, bundle, type, subject)
);
CREATE TABLE word_suggestions (
  word text NOT NULL, account_id integer NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at bigint NOT NULL, PRIMARY KEY (word, account_id)
);
)sql";

// Table numbers are taken in blocks by one row update, so takers at the same moment (another
// process on the same database, too) queue on the row instead of both reading the sequence
// before either moves it. The row starts where the sequence stood.
constexpr const char* step2 = R"sql(
CREATE TABLE table_id_blocks (
  one  boolean PRIMARY KEY DEFAULT true CHECK (one),
  next integer NOT NULL CHECK (next > 0)
);
INSERT INTO table_id_blocks (next)
  SELECT (CASE WHEN is_called THEN last_value + 1 ELSE last_value END)::integer FROM table_id_seq;
DROP SEQUENCE table_id_seq;
)sql";

// Several nodes on one database: each node's lease (renewed by its heartbeats, on the database's
// clock), and which node holds each signed-in account's session. Session epochs come from one
// sequence, so of two sign-ins of an account the later one has the higher epoch.
constexpr const char* step3 = R"sql(
CREATE TABLE nodes (
  id          serial  PRIMARY KEY,
  started_at  bigint  NOT NULL,
  lease_until timestamptz NOT NULL
);
CREATE TABLE presence (
  account_id    integer PRIMARY KEY,
  node          integer NOT NULL,
  session_epoch bigint  NOT NULL,
  updated_at    bigint  NOT NULL
);
CREATE INDEX presence_node ON presence(node);
CREATE SEQUENCE session_epoch_seq AS bigint START 1 NO CYCLE;
)sql";

// Each running table has one owner node. A node writes a table's checkpoints and its end only
// while it owns the table; a write of a table another node has claimed is refused.
constexpr const char* step4 = R"sql(
ALTER TABLE running_tables ADD COLUMN owner_node integer;
CREATE INDEX running_tables_owner ON running_tables(owner_node);
CREATE FUNCTION lettrix_refuse(message text) RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION '%', message;
END
$$;
)sql";

// The queue the nodes share: players who found no partner on their own node in time.
constexpr const char* step5 = R"sql(
CREATE TABLE match_queue (
  account_id integer PRIMARY KEY,
  node       integer NOT NULL,
  game_type  integer NOT NULL CHECK (game_type IN (1, 2)),
  since      bigint  NOT NULL
);
CREATE INDEX match_queue_type ON match_queue(game_type, since);
)sql";

// Words the operator accepted from the players' suggestions, checked beside the main list.
constexpr const char* step6 = R"sql(
CREATE TABLE accepted_words (word text PRIMARY KEY, accepted_at bigint NOT NULL);
)sql";

constexpr const char* steps[] = {step1, step2, step3, step4, step5, step6};

}  // namespace

std::span<const char* const> PostgresMigrations() {
    return steps;
}

}  // namespace LettrixServer
