/*
 * Runs a callable and turns an exception it throws into a returned exception object; null stands
 * both for a normal return and for a cancel_exception.
 */
#pragma once

#include <exception>

namespace basic {

template <class Body>
cloneable_exception* catch_cloned(Body&& body) {
    try {
        body();
    } catch (const cancel_exception&) {
        return nullptr;
    } catch (const cloneable_exception& failure) {
        return failure.clone();
    } catch (const std::exception& failure) {
        return std_exception::from(failure).clone();
    } catch (...) {
        return new thread_exception("unknown thread error");
    }
    return nullptr;
}

}  // namespace basic
