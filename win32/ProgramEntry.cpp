#include "win32/ProgramEntry.h"

#include "win32/ErrorDisplay.h"

#include <exception>

namespace httpsms::win32 {

int RunShowingFailures(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception&) {
        ErrorDisplay::ShowCurrentException(nullptr);
        return 1;
    } catch (...) {
        return 1;
    }
}

} // namespace httpsms::win32
