#pragma once
// Process memory housekeeping.

namespace Os {

// Gives the C library's freed heap memory back to the system (start-up decodes images and
// reads files into large buffers that are freed again before the first screen shows).
void ReleaseFreedMemory();

}  // namespace Os
