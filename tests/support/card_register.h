// The test card register: the register's tables (CreateRegister) with the
// card set of tests/fixtures/cards.sql, on whichever engine the connection
// reaches. The set is built around a fixed today.
#pragma once

class DbConnection;

// The day the card set is built around, 2018-06-12 (a ScopedClock value).
double CardFixtureToday();

// Creates the register on the connection and loads the card set. Throws
// DbError when a statement fails or the register exists already.
void LoadCardRegister(DbConnection &connection);
