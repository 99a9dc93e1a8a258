/*
 * Runs an action and turns the exception it throws into text.
 */
#include "tests/support/parse_error_text.h"

#include "core/byte_reader.h"

#include <exception>

namespace testing_support {

// Exceptions of other types pass through to the caller, unlike in errorText, which catches
// whatever derives from std::exception.
std::string parseErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::ParseError& error) {
        return error.what();
    }
    return "no error";
}

std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace testing_support
