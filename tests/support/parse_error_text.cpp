#include "tests/support/parse_error_text.h"

#include "core/byte_reader.h"

namespace testing_support {

std::string parseErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::ParseError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace testing_support
