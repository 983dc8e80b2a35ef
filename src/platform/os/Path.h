#pragma once
// Every file the game opens goes through this resolver: '\' becomes '/', and when the exact
// path does not exist each component is matched without regard to ASCII case
// ("Data/Dialogs.xml" finds data/dialogs.xml). Writers use it for their folders too.

#include <cstdio>
#include <string>
#include <vector>

namespace Os {

// The path to use on disk. When nothing matches, the normalised path itself (so that a
// writer can create it and an opener reports the name it was given).
std::string ResolvePath(const std::string& path);

// True when the resolved path names an existing file or folder.
bool PathExists(const std::string& path);

// fopen through the resolver. For writing modes the folder part is resolved and the file
// name is kept as given.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Reads a whole file through the resolver. False (and `out` empty) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Writes a file so that a crash never leaves it half-written: a temporary file in the same
// folder is written, flushed and synced, then renamed over the old one. False on any error;
// the old file then stays as it was.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// Removes the temporary files that WriteFileAtomic left in `folder` for the file named
// `name` (".<name>.XXXXXX", six letters or digits) when a crash cut its write short. Nothing
// else is touched. Call it only while no write of that file can be running (single instance).
// Returns the paths removed.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, const std::string& name);

// Creates a folder and its parents (through the resolver). True when it exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace Os
