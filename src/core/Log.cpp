/*
 * Formats printf-style text and sends it to standard output or to SDL's log. Plain lines go
 * straight out, while both fault variants meet in one function that builds the marked line, writes
 * it to the chosen channel and then hands it to the listener.
 */
#include "core/Log.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace Core {

void LogPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

void LogSdl(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, format, args);
    va_end(args);
}

namespace {

std::mutex g_FaultMutex;
FaultListener g_FaultListener = nullptr;
void* g_FaultListenerData = nullptr;

enum class Channel { Stdout, Sdl };

void WriteFault(Channel channel, const char* format, va_list args) {
    va_list count;
    // Measuring uses up a va_list, so it works on a copy and leaves args for the real write.
    va_copy(count, args);
    const int length = std::vsnprintf(nullptr, 0, format, count);
    va_end(count);
    std::string line = kFaultMark;
    if (length > 0) {
        const std::size_t start = line.size();
        // One byte more for the terminator vsnprintf writes: "ab" after the 8-character mark needs
        // 11, then shrinks to 10.
        line.resize(start + std::size_t(length) + 1);
        std::vsnprintf(line.data() + start, std::size_t(length) + 1, format, args);
        line.resize(start + std::size_t(length));
    }
    if (channel == Channel::Stdout) {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    } else {
        SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, "%s", line.c_str());
    }
    // Held through the listener call, so the listener itself must neither log a fault nor call
    // SetFaultListener: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_FaultMutex);
    if (!g_FaultListener) return;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    g_FaultListener(g_FaultListenerData, line.c_str());
}

}  // namespace

void LogFault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFault(Channel::Stdout, format, args);
    va_end(args);
}

void LogSdlFault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFault(Channel::Sdl, format, args);
    va_end(args);
}

void SetFaultListener(FaultListener listener, void* data) {
    std::lock_guard<std::mutex> lock(g_FaultMutex);
    g_FaultListener = listener;
    g_FaultListenerData = data;
}

}  // namespace Core
