/*
 * Runs the codec body and passes its outcome to both channels before returning or throwing; source
 * and sink must be set beforehand.
 */
#include "archive/nio/transform.h"

#include <exception>

namespace nio {

void transform::run() {
    try {
        _run();
    } catch (const basic::cloneable_exception&) {
        fSource->abandon();
        fSink->abandon();
        throw;
    } catch (const std::exception&) {
        fSource->abandon();
        fSink->abandon();
        throw;
    } catch (...) {
        fSource->abandon();
        fSink->abandon();
        throw basic::algorithm_exception("transform failure (algorithm error or bad input)");
    }
    // Outside the try block: an exception from either finish leaves without abandoning the
    // channels.
    fSource->finish();
    fSink->finish();
}

}  // namespace nio
