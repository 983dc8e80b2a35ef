#pragma once
// Every file the game opens goes through this resolver: '\' becomes '/', and when the exact
// path does not exist each component is matched without regard to ASCII case
// ("Data/Dialogs.xml" finds data/dialogs.xml). Writers use it for their folders too.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace Os {

// The path to use on disk. When nothing matches, the normalised path itself (so that a
// writer can create it and an opener reports the name it was given).
std::string ResolvePath(const std::string& path);

// True when the resolved path names an existing file or folder.
bool PathExists(const std::string& path);

// Largest file any reader takes; readers of one kind of file pass a smaller bound. Content
// files are outside input (players edit and share them): each kind is read only up to a
// sane bound.
inline constexpr std::size_t kMaxReadBytes = std::size_t(256) << 20;
inline constexpr std::size_t kMaxTextFileBytes = std::size_t(16) << 20;   // XML, scripts, texts
inline constexpr std::size_t kMaxImageFileBytes = std::size_t(64) << 20;  // PNG, JPEG
inline constexpr std::size_t kMaxMeshFileBytes = std::size_t(16) << 20;   // mesh animations

enum class ReadStatus {
    Ok,
    Missing,     // does not exist or cannot be opened or read
    NotRegular,  // a device, a pipe, a folder: never read (a device may never end)
    TooLarge,    // larger than the bound; nothing was read
};

// Reads a whole regular file through the resolver, at most `maxBytes` bytes: anything that
// is not a regular file, or is (or grows while read) larger than the bound, is refused
// without reading it. `out` is empty unless the result is Ok.
ReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// Reads a whole regular file through the resolver (bounded by kMaxReadBytes). False (and
// `out` empty) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

// True when the resolved path names an existing regular file (not a device or a folder).
bool IsRegularFile(const std::string& path);

// True when a path that content names (relative to the game's working folder) stays
// inside that folder: it is not absolute and its ".." never climbs above the folder it
// starts from ("art/../data/x" stays, "../x" and "a/../../x" leave). '\' counts as '/'.
bool StaysInsideFolder(const std::string& path);

// Writes a file so that a crash never leaves it half-written: a temporary file in the same
// folder is written, flushed and synced, then renamed over the old one. False on any error
// (errno then tells which); the old file then stays as it was.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// Removes the temporary files that WriteFileAtomic left in `folder` for the file named
// `name` (".<name>.XXXXXX", six letters or digits) when a crash cut its write short. Nothing
// else is touched. Call it only while no write of that file can be running (single instance).
// Returns the paths removed.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, const std::string& name);

// Creates a folder and its parents (through the resolver). True when it exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace Os
