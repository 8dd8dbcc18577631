/*
 * Rethrows the exception in flight to sort it by type; with none in flight, the bare throw ends
 * the process.
 */
#include "frontend/CurrentFailure.h"

#include "sending/Failure.h"

#include <exception>

namespace httpsms {

Text CurrentFailureMessage() {
    try {
        throw;
    } catch (const Failure& failure) {
        return failure.Message();
    } catch (const std::exception& failure) {
        return failure.what();
    }
}

} // namespace httpsms
