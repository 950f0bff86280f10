// The application's first-run installation of the store files from its "DATABASEFILES" resources.
#pragma once

// Resource ids of type "DATABASEFILES".
constexpr int kHistoryDbResourceId = 363;
constexpr int kCacheDbResourceId = 364;
constexpr int kFavoriteDbResourceId = 488;

// Writes history.db and favorite.db into "map/data/" and cache.db into "map/cache/0001/" below the
// document directory, creating the folders. A file that exists is left alone; a file that cannot be
// written whole is removed again, so that a cut copy never passes for a store.
void installDatabaseFiles();
