// Standard input, output and error kept open: a program started with one of them closed
// would hand that number to the next file it opens, and its messages would be written into
// that file.
#pragma once

namespace morvel {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it first in main,
// before anything opens a file. False when /dev/null cannot be opened: the program must then
// end before it opens anything.
bool ensureStandardDescriptors() noexcept;

} // namespace morvel
