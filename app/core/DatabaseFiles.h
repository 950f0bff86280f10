// The three database templates the program carries as resources, installed into the document folder
// when their files are missing. An existing file is never overwritten.
#pragma once

class BasicString;

// history.db, cache.db and favorite.db; each is tried, whatever happens to the others.
void installDatabaseFiles();
// The folder is the engine's document folder (flag set) or its resource folder, joined with subFolder.
void installDatabaseFile(int resourceId, const wchar_t* resourceType, const wchar_t* subFolder,
                         const wchar_t* fileName, bool useDocumentFolder);
// Writes the resource's bytes to folder\fileName unless that file exists, creating the folder first.
void copyResourceToFile(int resourceId, const wchar_t* resourceType, const wchar_t* fileName, BasicString* folder);
