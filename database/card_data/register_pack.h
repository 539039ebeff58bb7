// Packing the register: the latest-card marks rebuilt and, on a register
// that can be compacted (SQLite), the file compacted in place.
#pragma once

class DbConnection;

// Rebuilds the latest-card marks, then compacts an SQLite register with
// VACUUM on its own connection, never waiting for a lock: while another
// connection holds the file, shows "Kunde inte få exklusiv tillgång till
// databasen" and compacts nothing. True when the register was compacted;
// any other failure gives false without a message. The caller finishes the
// statements its card lists keep open before.
bool DoPackTables(DbConnection &connection);
