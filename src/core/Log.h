#pragma once
// Diagnostic lines of the engine: written to standard output (and flushed, so that
// a crash never swallows the last lines) and, where asked, through SDL_Log.

namespace Core {

// printf-style line on standard output; the caller supplies any line end.
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style message through SDL_Log (which adds its own line end).
void LogSdl(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What begins every line that reports a missing file, a file that did not load or a script
// error (the game's own text follows it unchanged), so that such a line is told from the
// others by one mark.
inline constexpr char kFaultMark[] = "[fault] ";

// A fault line: kFaultMark, then the printf-style text, on standard output as LogPrint writes
// (LogFault) or through SDL_Log as LogSdl (LogSdlFault).
void LogFault(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogSdlFault(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hears every fault line as it is written (its text with the mark, without a trailing line
// end), on the thread that wrote it; null stops. For the test harnesses.
using FaultListener = void (*)(void* data, const char* line);
void SetFaultListener(FaultListener listener, void* data);

}  // namespace Core
