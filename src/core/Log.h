#pragma once
// Diagnostic lines of the engine: written to standard output (and flushed, so that
// a crash never swallows the last lines) and, where asked, through SDL_Log.

namespace Core {

// printf-style line on standard output; the caller supplies any line end.
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style message through SDL_Log (which adds its own line end).
void LogSdl(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Core
