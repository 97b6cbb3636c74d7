#pragma once

namespace kvm::albumfile {

// The tables of an album file as the program creates them. A file is read
// only when its tables are these, word for word (the media table came with
// version 2), so nothing a file defines itself is ever run.
struct AlbumTable {
    const char* name;
    const char* create;
};
inline constexpr AlbumTable kAlbumTables[] = {
    {"album", "CREATE TABLE album(key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
    {"fields", "CREATE TABLE fields(board TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(board, name))"},
    {"table_rows",
     "CREATE TABLE table_rows(board TEXT NOT NULL, table_name TEXT NOT NULL, position INTEGER NOT NULL,"
     " cells TEXT NOT NULL, PRIMARY KEY(board, table_name, position))"},
    {"line_lists",
     "CREATE TABLE line_lists(board TEXT NOT NULL, list_name TEXT NOT NULL, position INTEGER NOT NULL,"
     " line TEXT NOT NULL, PRIMARY KEY(board, list_name, position))"},
    {"media", "CREATE TABLE media(absolute_path TEXT PRIMARY KEY, relative_path TEXT NOT NULL)"},
    {"tiles", "CREATE TABLE tiles(path TEXT PRIMARY KEY, picture BLOB NOT NULL)"},
};

}  // namespace kvm::albumfile
