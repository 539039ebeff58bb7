// A seeded register generator for the tests and the benchmark: N cards of
// holders with realistic Swedish names, personal numbers with valid check
// digits, statuses, dates, a note on one card in ten and a photo for one
// holder in twenty. The same seed and size give the same register.
#pragma once

#include <QtGlobal>

class DbConnection;

struct GeneratedRegister {
  int holders = 0;
  int cards = 0;
  int women = 0;  // cards whose KON is 0
  int men = 0;    // ... 1
  int passengers = 0;  // cards whose PASSAGE is 1
  int drivers = 0;     // ... 2
  int removed = 0;     // cards with a negative status
  int notes = 0;
  int photos = 0;
};

// Writes cardCount cards into the register's empty tables (CreateRegister
// made them), in batches, each batch in one transaction. The latest card of
// each holder has PFILTER 1. Throws DbError when a statement fails.
GeneratedRegister GenerateRegister(DbConnection &connection, int cardCount, quint32 seed = 20180612);
