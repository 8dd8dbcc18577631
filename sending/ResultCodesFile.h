#pragma once
// The platform's half of loading the result-code table: reading
// "ErrCode.txt" whole while no other process may write it.

#include "sending/Text.h"

#include <filesystem>

namespace httpsms {

// The file's bytes, read while others may read it too but not write it.
// Fails with "Cannot open file ErrCode.txt" when it cannot be opened so (a
// writer has it open, nothing is there, or a directory, FIFO or socket is),
// or when a read fails part way.
Text ReadResultCodesFile(const std::filesystem::path& path);

} // namespace httpsms
