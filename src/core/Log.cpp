#include "core/Log.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>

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

}  // namespace Core
